#include "settings/ini/ini_text.h"

#include <algorithm>
#include <cstring>

#include "settings/ini/ini_lines.h"
#include "text/byte_text.h"

namespace snmpcfg::ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsBlank); }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool HoldsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string_view LineText(std::string_view text, const Line& line) {
    return text.substr(line.begin, line.end - line.begin);
}

// New lines take the line end of the file's first line; a file without one
// gets LF.
std::string_view LineEndOfFile(std::string_view text) {
    std::size_t start = Utf8MarkLength(text);
    if (start >= text.size()) return "\n";
    Line first = LineAt(text, start);
    if (first.end == first.next) return "\n";
    return text.substr(first.end, first.next - first.end);
}

bool EndsOpen(std::string_view text) {
    return text.size() > Utf8MarkLength(text) && text.back() != '\n' && text.back() != '\r';
}

// A lone CR put right before an LF would merge with it into one CR LF, and
// the blank line behind the new key would vanish: end that line with CR LF.
std::string_view LineEndBefore(std::string_view text, std::size_t at, std::string_view lineEnd) {
    return lineEnd == "\r" && at < text.size() && text[at] == '\n' ? "\r\n" : lineEnd;
}

std::string Spliced(std::string_view text, std::size_t from, std::size_t to,
                    std::string_view middle) {
    std::string out;
    out.reserve(text.size() - (to - from) + middle.size());
    out.append(text.substr(0, from)).append(middle).append(text.substr(to));
    return out;
}

std::string KeyLine(std::string_view key, std::string_view value, std::string_view lineEnd) {
    std::string out;
    out.reserve(key.size() + value.size() + 1 + lineEnd.size());
    out.append(key).append("=").append(value).append(lineEnd);
    return out;
}

// Steps through the lines of a text. It remembers where the next LF and the
// next CR stand, so that each byte is searched once however the lines end,
// with memchr doing the searching.
class LineCursor {
public:
    LineCursor(std::string_view text, std::size_t from) : text_(text), at_(from) {}

    bool Done() const { return at_ >= text_.size(); }

    Line Next() {
        const std::size_t lf = NextOf('\n', lf_);
        const std::size_t cr = NextOf('\r', cr_);
        const std::size_t end = std::min(lf, cr);
        std::size_t next = end;
        if (end < text_.size()) next += end == cr && lf == cr + 1 && lf < text_.size() ? 2 : 1;
        const Line line{at_, end, next};
        at_ = next;
        return line;
    }

private:
    static constexpr std::size_t kUnknown = std::string_view::npos;

    // Where the next `c` at or after the cursor stands, or the text's size.
    std::size_t NextOf(char c, std::size_t& known) const {
        if (known != kUnknown && known >= at_) return known;
        const void* hit =
            at_ < text_.size() ? std::memchr(text_.data() + at_, c, text_.size() - at_) : nullptr;
        known = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
                    : text_.size();
        return known;
    }

    std::string_view text_;
    std::size_t at_;
    std::size_t lf_ = kUnknown;
    std::size_t cr_ = kUnknown;
};

// Only a line whose first non-blank byte is "[" can be a section line; the
// others need no closer look while a section is sought.
bool IsSectionLine(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '[' &&
           ParseLine(line).kind == LineMeaning::Kind::Section;
}

bool HoldsLineBreakOrNulAnywhere(std::string_view section, const std::vector<KeyValue>& writes) {
    return HoldsLineBreakOrNul(section) ||
           std::any_of(writes.begin(), writes.end(), [](const KeyValue& write) {
               return HoldsLineBreakOrNul(write.key) || HoldsLineBreakOrNul(write.value);
           });
}

// The text with the section appended, holding its first key: what a write
// into a text without the section gives.
std::string WithNewSection(std::string_view text, std::string_view section, const KeyValue& write,
                           std::string_view lineEnd) {
    std::string added;
    if (EndsOpen(text)) added.append(lineEnd);
    added.append("[").append(section).append("]").append(lineEnd);
    added.append(KeyLine(write.key, write.value, lineEnd));
    return Spliced(text, text.size(), text.size(), added);
}

// Writes one key into the lines of a section, held on their own. `headerOpen`
// tells that the section line ends the text without a line end; the first
// key added gives it one, and is then the line that new keys follow. True
// when the lines changed.
bool WriteIntoSection(std::string& body, bool headerOpen, const KeyValue& write,
                      std::string_view lineEnd) {
    const Lookup found =
        FindKey(body, SectionSpan{true, 0, body.size(), headerOpen}, TrimBlanks(write.key));
    if (found.keyLine) {
        if (found.value == write.value) return false;
        body.replace(found.valueBegin, found.keyLine->end - found.valueBegin, write.value);
        return true;
    }
    // Past the end of the lines stands the next section line or the end of
    // the text, never an LF, so the lines alone tell the line end to use.
    std::string added;
    if (found.insertAfterOpenLine) added.append(lineEnd);
    added.append(KeyLine(write.key, write.value, LineEndBefore(body, found.insertAt, lineEnd)));
    body.insert(found.insertAt, added);
    return true;
}

}  // namespace

std::size_t Utf8MarkLength(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

bool StartsWithUtf16Mark(std::string_view text) {
    std::string_view mark = text.substr(0, 2);
    return mark == "\xFF\xFE" || mark == "\xFE\xFF";
}

Line LineAt(std::string_view text, std::size_t from) { return LineCursor(text, from).Next(); }

std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

std::string_view TrimBlanks(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::optional<ValueLoss> ValueLossOf(std::string_view value) {
    if (HoldsLineBreakOrNul(value)) return ValueLoss::LineBreakOrNul;
    // What ReadResult trims; of those bytes, blanks and tabs are told apart.
    if (Trim(value).size() != value.size())
        return TrimBlanks(value).size() != value.size() ? ValueLoss::BlankAtEnd
                                                        : ValueLoss::ControlAtEnd;
    if (value.size() > kLongestValue) return ValueLoss::TooLong;
    return std::nullopt;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

LineMeaning ParseLine(std::string_view line) {
    LineMeaning meaning;
    std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '[') {
        std::size_t close = line.rfind(']');
        if (close != std::string_view::npos) {
            meaning.kind = LineMeaning::Kind::Section;
            meaning.name = TrimBlanks(UpToNul(line.substr(first + 1, close - first - 1)));
            return meaning;
        }
    }
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return meaning;
    meaning.kind = LineMeaning::Kind::Key;
    meaning.name = TrimBlanks(UpToNul(line.substr(0, equals)));
    meaning.value = TrimBlanks(UpToNul(line.substr(equals + 1)));
    meaning.valueBegin = equals + 1;
    return meaning;
}

SectionSpan FindSection(std::string_view text, std::string_view section) {
    SectionSpan span;
    // The lines before the first section line form the section "".
    span.found = section.empty();
    span.bodyBegin = Utf8MarkLength(text);
    for (LineCursor lines(text, span.bodyBegin); !lines.Done();) {
        const Line line = lines.Next();
        const std::string_view bytes = LineText(text, line);
        if (!IsSectionLine(bytes)) continue;
        if (span.found) {
            span.bodyEnd = line.begin;  // a second copy of a section is never searched
            return span;
        }
        if (SameName(ParseLine(bytes).name, section)) {
            span.found = true;
            span.bodyBegin = line.next;
            span.headerOpen = line.end == line.next;
        }
    }
    span.bodyEnd = text.size();
    return span;
}

std::vector<TextLine> LinesOf(std::string_view text) {
    std::vector<TextLine> lines;
    for (LineCursor cursor(text, Utf8MarkLength(text)); !cursor.Done();) {
        TextLine line;
        line.number = lines.size() + 1;
        line.bytes = LineText(text, cursor.Next());
        const LineMeaning meaning = ParseLine(line.bytes);
        line.kind = meaning.kind == LineMeaning::Kind::Section ? TextLine::Kind::Section
                    : meaning.kind == LineMeaning::Kind::Key   ? TextLine::Kind::Key
                                                               : TextLine::Kind::Plain;
        line.name = meaning.name;
        line.value = meaning.value;
        if (meaning.kind == LineMeaning::Kind::Key)
            line.valueBytes = TrimBlanks(line.bytes.substr(meaning.valueBegin));
        lines.push_back(line);
    }
    return lines;
}

Lookup FindKey(std::string_view text, const SectionSpan& span, std::string_view key) {
    Lookup found;
    found.sectionFound = span.found;
    if (!span.found) return found;
    // A new key goes after the section's last non-blank line, so that blank
    // lines before the next section stay where they are.
    found.insertAt = span.bodyBegin;
    found.insertAfterOpenLine = span.headerOpen;
    for (LineCursor lines(text.substr(0, span.bodyEnd), span.bodyBegin); !lines.Done();) {
        const Line line = lines.Next();
        const std::string_view bytes = LineText(text, line);
        const LineMeaning meaning = ParseLine(bytes);
        if (meaning.kind == LineMeaning::Kind::Key && SameName(meaning.name, key)) {
            found.keyLine = line;
            found.valueBegin = line.begin + meaning.valueBegin;
            found.value = meaning.value;
            break;
        }
        if (!IsBlankLine(bytes)) {
            found.insertAt = line.next;
            found.insertAfterOpenLine = line.end == line.next;
        }
    }
    return found;
}

Lookup Find(std::string_view text, std::string_view section, std::string_view key) {
    return FindKey(text, FindSection(text, section), key);
}

std::string ReadResult(std::optional<std::string_view> found, const std::string& defaultValue) {
    std::string_view buffer = found ? UpToNul(*found) : UpToNul(defaultValue);
    if (buffer.empty()) return defaultValue;
    return Trim(buffer.substr(0, kLongestValue));
}

std::string ReadFromSection(std::string_view text, const SectionSpan& span, std::string_view key,
                            const std::string& defaultValue) {
    const Lookup found = FindKey(text, span, key);
    if (!found.keyLine) return ReadResult(std::nullopt, defaultValue);
    return ReadResult(found.value, defaultValue);
}

std::string ReadValue(std::string_view text, std::string_view section, std::string_view key,
                      const std::string& defaultValue) {
    return ReadFromSection(text, FindSection(text, TrimBlanks(UpToNul(section))),
                           TrimBlanks(UpToNul(key)), defaultValue);
}

std::optional<Refusal> RefusalOf(std::string_view text, std::string_view section,
                                 const std::vector<KeyValue>& writes) {
    if (HoldsLineBreakOrNulAnywhere(section, writes)) return Refusal::LineBreakOrNul;
    if (StartsWithUtf16Mark(text)) return Refusal::Utf16Text;
    return std::nullopt;
}

WritePlan PlanWrite(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view value) {
    return PlanWrites(text, section, {KeyValue{key, value}});
}

WritePlan PlanWrites(std::string_view text, std::string_view section,
                     const std::vector<KeyValue>& writes) {
    using Outcome = WritePlan::Outcome;
    if (RefusalOf(text, section, writes)) return {Outcome::Refused, {}};
    const std::string_view name = TrimBlanks(section);
    const std::string_view lineEnd = LineEndOfFile(text);
    auto next = writes.begin();
    SectionSpan span = FindSection(text, name);
    std::string created;
    if (!span.found) {
        if (next == writes.end()) return {Outcome::Unchanged, {}};
        // The first write appends the section; the others go into it.
        created = WithNewSection(text, section, *next++, lineEnd);
        text = created;
        span = FindSection(text, name);
    }
    // The section's lines are edited on a copy of their own, so that each
    // write costs the section's size, not the file's.
    std::string body(text.substr(span.bodyBegin, span.bodyEnd - span.bodyBegin));
    bool changed = !created.empty();
    for (; next != writes.end(); ++next)
        changed = WriteIntoSection(body, span.headerOpen, *next, lineEnd) || changed;
    if (!changed) return {Outcome::Unchanged, {}};
    return {Outcome::Changed, Spliced(text, span.bodyBegin, span.bodyEnd, body)};
}

}  // namespace snmpcfg::ini
