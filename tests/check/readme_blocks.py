"""The README's examples, so that tests run them as the README gives them."""

import os
import re

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


def readme_block(language, containing):
    """The text of the README's fenced block of that language that holds
    `containing`."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    for block in re.findall(r"^```" + re.escape(language) + r"\n(.*?)^```$", text, re.S | re.M):
        if containing in block:
            return block
    raise AssertionError("the README has no {} block with {}".format(language, containing))
