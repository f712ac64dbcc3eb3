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

#include "settings/ini/ini_section.h"

namespace snmpcfg::ini {

// Whether two section or key names are the same to the reader: ASCII
// letters match in either case; bytes of 128 and above match only themselves.
bool SameName(std::string_view a, std::string_view b);

// Without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// The reader hands back at most this many bytes of a value: what fits its
// 4096-byte buffer, whose last byte is the terminating zero.
inline constexpr std::size_t kLongestValue = 4095;

// Why a value written to a key would not read back as the same bytes: it
// holds CR, LF or NUL, which no write takes; it begins or ends with a byte
// up to 0x20, which the reader trims (a blank or a tab, or a control
// character); or it is longer than kLongestValue, where the reader cuts it.
// Nothing when it reads back whole, the empty value with an empty default too.
enum class ValueLoss { LineBreakOrNul, BlankAtEnd, ControlAtEnd, TooLong };
std::optional<ValueLoss> ValueLossOf(std::string_view value);

// The first section named `section`. Lines before the first section line form
// the section "", which therefore always exists. The name asked for is taken
// as it is: trim it first.
SectionSpan FindSection(std::string_view text, std::string_view section);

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

// One line of a text as the reader sees it, for a file whose sections and
// keys are not known in advance. Names and values come as ParseLine gives
// them: up to a NUL, without blanks and tabs around them.
struct TextLine {
    enum class Kind { Plain, Section, Key };
    Kind kind = Kind::Plain;
    std::size_t number = 0;       // from 1
    std::string_view name;        // of a section or a key
    std::string_view value;       // of a key
    std::string_view valueBytes;  // of a key: every byte after its "=", blanks and tabs around
                                  // them aside, a NUL and what follows it kept
    std::string_view bytes;       // the whole line, without its line end
};

// Every line of `text`, in order.
std::vector<TextLine> LinesOf(std::string_view text);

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
