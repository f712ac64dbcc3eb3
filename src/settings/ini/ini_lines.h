#pragma once
// The codec's own pieces: lines, their meaning, and where a key stands. Only
// the codec and its fuzz target include this; the rest of the system has
// settings/ini/ini_text.h.

#include <cstddef>
#include <optional>
#include <string_view>

#include "settings/ini/ini_section.h"

namespace snmpcfg::ini {

// One line of a text: its bytes are [begin, end), its line end [end, next).
// The last line may have no line end (end == next).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

// 3 when the text starts with the UTF-8 byte-order mark, else 0. The mark is
// not part of the first line.
std::size_t Utf8MarkLength(std::string_view text);

// A UTF-16 text (either byte order) is not ours to write bytes into.
bool StartsWithUtf16Mark(std::string_view text);

// The line that starts at `from` (below text.size()). LF, CR LF and CR alone
// each end a line.
Line LineAt(std::string_view text, std::size_t from);

// The bytes up to the first NUL: that is all a zero-terminated name or value
// holds.
std::string_view UpToNul(std::string_view text);

// What one line means. A section line's first non-blank byte is "[" and its
// name runs to the last "]"; any other line with "=" is a key line, its name
// before the first "=" and its value after it. Names and values end at a NUL
// and come without blanks and tabs around them.
struct LineMeaning {
    enum class Kind { Plain, Section, Key };
    Kind kind = Kind::Plain;
    std::string_view name;
    std::string_view value;
    std::size_t valueBegin = 0;  // offset in the line just after the "="
};
LineMeaning ParseLine(std::string_view line);

// Where a key of a section stands, or where it would go.
struct Lookup {
    bool sectionFound = false;
    std::optional<Line> keyLine;
    std::size_t valueBegin = 0;        // offset in the text just after the key's "="
    std::string_view value;            // the key's value as ParseLine gives it
    std::size_t insertAt = 0;          // where a new key line of the section goes
    bool insertAfterOpenLine = false;  // the line before insertAt has no line end
};

// The first key named `key` among the section's lines.
Lookup FindKey(std::string_view text, const SectionSpan& span, std::string_view key);

// FindSection and FindKey in one.
Lookup Find(std::string_view text, std::string_view section, std::string_view key);

}  // namespace snmpcfg::ini
