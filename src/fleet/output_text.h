#pragma once
// Texts from agents and files as the programs show them: made safe for a
// terminal, cut to a length that a line can hold, or written into JSON
// without losing a byte.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace snmpcfg::fleet {

// A text from the agent, a file or the command line made safe for a
// terminal: control characters, bytes that are not UTF-8, the invisible
// characters that reorder or split a line (U+202E, U+2066, U+200B, U+2028,
// U+FEFF, ...), and those that print like a blank or like nothing (every
// space but U+0020, such as U+00A0; U+00AD, U+3164, U+2800, ...) become "?".
std::string Printable(std::string_view text);

// At most `characters` characters of an agent's text, Printable, with "..."
// in place of the rest.
std::string PrintableCut(std::string_view text, std::size_t characters);

// One JSON object on one line, printable ASCII only: everything beyond ASCII
// is a \u escape, and each byte that is not part of valid UTF-8 is U+FFFD.
// A member whose text holds such bytes is followed by one of the same name
// and "Bytes" that holds every byte of the text in hexadecimal, so that two
// texts that differ in such bytes stay apart and a reader can have them
// back, while every parser still reads the line (a lone surrogate escape
// would be refused by strict ones).
std::string JsonLine(const nlohmann::ordered_json& object);

// The text with each byte that is not part of valid UTF-8 as U+FFFD, for
// formats that take UTF-8 alone; every other character is kept.
std::string ValidUtf8Text(std::string_view text);

}  // namespace snmpcfg::fleet
