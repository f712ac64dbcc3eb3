"""The README's option table gives the defaults that the built programs use:
the programs and their manual pages take them from one header, the README
is written by hand."""

import os
import re
import subprocess
import unittest

PROGRAM = os.environ.get("SNMPCFG_CHECK", "")
README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class Defaults(unittest.TestCase):
    def test_the_readme_states_the_programs_defaults(self):
        usage = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True,
                               timeout=30).stdout
        with open(README, encoding="utf-8") as readme:
            rows = [line for line in readme if line.startswith("| `-")]
        for option in ("--timeout", "--retries", "--jobs"):
            with self.subTest(option):
                used = re.search(re.escape(option) + r"=\S+\s.*\(default ([0-9.]+)\)", usage)
                self.assertIsNotNone(used, usage)
                stated = [re.search(r"default ([0-9.]+)", row) for row in rows
                          if "`" + option + " " in row]
                self.assertEqual(len(stated), 1, option)
                self.assertIsNotNone(stated[0], option)
                self.assertEqual(stated[0].group(1), used.group(1))


if __name__ == "__main__":
    unittest.main()
