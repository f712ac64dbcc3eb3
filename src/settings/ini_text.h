#pragma once
// The INI rules on a file's bytes, apart from any file: where a section and a
// key stand, what a read gives, and what the file holds after a write. Nothing
// is decoded; names compare with ASCII letter case folded. Every function here
// makes one pass over the text, so huge or garbled files cost linear time.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snmpcfg::ini {

// The reader hands back what fits a buffer of this size, its last byte the
// terminating zero.
inline constexpr std::size_t kReadBufferSize = 4096;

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

// Without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// Names match with ASCII letters folded; bytes of 128 and above match only
// themselves.
bool SameName(std::string_view a, std::string_view b);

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

// Where a section's lines stand: from just after its section line (for the
// section "", from the start of the text) up to the next section line or the
// end of the text. Only the first section of a name counts.
struct SectionSpan {
    bool found = false;
    std::size_t bodyBegin = 0;
    std::size_t bodyEnd = 0;
    bool headerOpen = false;  // the section line ends the text without a line end
};

// Where a key of a section stands, or where it would go.
struct Lookup {
    bool sectionFound = false;
    std::optional<Line> keyLine;
    std::size_t valueBegin = 0;        // offset in the text just after the key's "="
    std::string_view value;            // the key's value as ParseLine gives it
    std::size_t insertAt = 0;          // where a new key line of the section goes
    bool insertAfterOpenLine = false;  // the line before insertAt has no line end
};

// The first section named `section`. Lines before the first section line form
// the section "", which therefore always exists. The name asked for is taken
// as it is: trim it first.
SectionSpan FindSection(std::string_view text, std::string_view section);

// The first key named `key` among the section's lines.
Lookup FindKey(std::string_view text, const SectionSpan& span, std::string_view key);

// FindSection and FindKey in one.
Lookup Find(std::string_view text, std::string_view section, std::string_view key);

// What the reader returns given what the file supplied (nothing for a missing
// file, section or key): the text that a 4096-byte buffer would hold, cut and
// trimmed of bytes <= 32; an empty buffer gives the default exactly as passed.
std::string ReadResult(std::optional<std::string_view> found, const std::string& defaultValue);

// ReadResult for a key of a section that FindSection gave.
std::string ReadFromSection(std::string_view text, const SectionSpan& span, std::string_view key,
                            const std::string& defaultValue);

// ReadResult for a key of `text`. Section, key and default count only up to a
// NUL, as they would in a zero-terminated call.
std::string ReadValue(std::string_view text, std::string_view section, std::string_view key,
                      const std::string& defaultValue);

// One key and the value to write to it.
struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// The text that a file holds after writing keys, or why it stays.
struct WritePlan {
    enum class Outcome { Refused, Unchanged, Changed };
    Outcome outcome = Outcome::Refused;
    std::string content;  // only for Changed
};

// Refused when a name or the value holds CR, LF or NUL (it would add lines to
// the file) and for a UTF-16 text. Unchanged when the key already holds the
// value. Otherwise the file's text with the value replaced in the key's own
// line, the key added at the end of its section, or the section appended to
// the text; every other byte stays. `text` is empty for a missing file.
WritePlan PlanWrite(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view value);

// The text after writing each key of `writes` in turn into one section, as
// the same PlanWrite calls one after the other would leave it; but refused as
// a whole when any one of them would be refused, and found and copied once,
// so that a record of many keys costs about one pass over the text.
WritePlan PlanWrites(std::string_view text, std::string_view section,
                     const std::vector<KeyValue>& writes);

// Why PlanWrites refuses: the text is UTF-16, or a name or a value holds CR,
// LF or NUL. Nothing when it does not.
enum class Refusal { Utf16Text, LineBreakOrNul };
std::optional<Refusal> RefusalOf(std::string_view text, std::string_view section,
                                 const std::vector<KeyValue>& writes);

}  // namespace snmpcfg::ini
