"""Characters that a terminal shows like a plain space or like nothing: a
name that ends in one prints exactly like a name that ends in a blank, or
like the bare name, unless every text line shows it as "?". JSON keeps it,
as the escape that JSON gives it."""

BLANK_LOOKING = [
    "\u00a0", "\u2007", "\u202f", "\u205f", "\u3000", "\u1680",  # spaces other than U+0020
    "\u00ad",  # the soft hyphen
    "\u3164", "\u115f", "\uffa0",  # Hangul fillers
    "\u034f", "\ufe0f", "\U000e0100",  # a grapheme joiner and variation selectors
    "\u2800",  # the blank braille pattern
    "\u0378",  # a code point with no character yet
]
