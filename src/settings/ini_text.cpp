/*
 * Reads and edits INI text held in memory and touches no file itself. LineAt cuts the text into
 * lines, ParseLine sorts each into section, key or plain, and Find walks them to one key or to the
 * place a new one belongs. ReadValue and PlanWrite both build on that Lookup, so reading and
 * writing agree on which key counts. Offsets count from the start of the text, byte-order mark
 * included, and the views handed around point into the caller's bytes, which must outlive them.
 */
#include "settings/ini_text.h"

#include <algorithm>

#include "text/byte_text.h"

namespace snmpcfg::ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An empty line counts as blank too, since all_of is true for an empty range.
bool IsBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsBlank); }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The length 3 is given because a view built from the bare literal would end at its NUL and never
// look for one.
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

// A text that is empty or only a byte-order mark is not open, so a section appended to it starts
// on the first line.
bool EndsOpen(std::string_view text) {
    return text.size() > Utf8MarkLength(text) && text.back() != '\n' && text.back() != '\r';
}

// A lone CR put right before an LF would merge with it into one CR LF, and
// the blank line behind the new key would vanish: end that line with CR LF.
std::string_view LineEndBefore(std::string_view text, std::size_t at, std::string_view lineEnd) {
    return lineEnd == "\r" && at < text.size() && text[at] == '\n' ? "\r\n" : lineEnd;
}

// Replaces [from, to) by middle; from == to inserts. Needs from <= to <= text.size(), or the size
// sum wraps and substr throws.
std::string Spliced(std::string_view text, std::size_t from, std::size_t to, std::string_view middle) {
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

}  // namespace

std::size_t Utf8MarkLength(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

bool StartsWithUtf16Mark(std::string_view text) {
    std::string_view mark = text.substr(0, 2);
    return mark == "\xFF\xFE" || mark == "\xFE\xFF";
}

Line LineAt(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::size_t next = end;
    if (next < text.size()) {
        // CR LF counts as one line end: "a\r\nb" from 0 gives begin 0, end 1, next 3. Since next
        // always passes a non-final `from`, a loop over lines moves on.
        bool crLf = text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n';
        next += crLf ? 2 : 1;
    }
    return {from, end, next};
}

std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string_view TrimBlanks(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool SameName(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal would read past the end of a
    // shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

LineMeaning ParseLine(std::string_view line) {
    LineMeaning meaning;
    std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '[') {
        // The last "]" closes the name, so "[a]b]" names "a]b". Without any "]" the line falls
        // through to the key test, and "[x=1" is a key named "[x".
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
    // Taken before trimming, so a write replaces the blanks after "=" as well: "k = 5" has
    // valueBegin 3, and writing "7" leaves "k =7".
    meaning.valueBegin = equals + 1;
    return meaning;
}

Lookup Find(std::string_view text, std::string_view section, std::string_view key) {
    Lookup found;
    std::size_t start = Utf8MarkLength(text);
    // The lines before the first section line form the section "".
    bool inSection = section.empty();
    found.sectionFound = inSection;
    found.insertAt = start;
    for (std::size_t at = start; at < text.size();) {
        Line line = LineAt(text, at);
        at = line.next;
        std::string_view bytes = LineText(text, line);
        LineMeaning meaning = ParseLine(bytes);
        if (meaning.kind == LineMeaning::Kind::Section) {
            // Reaching the next section line ends the search, and insertAt stays behind the last
            // non-blank line seen.
            if (inSection) break;  // a second copy of a section is never searched
            if (!SameName(meaning.name, section)) continue;
            inSection = found.sectionFound = true;
        } else if (!inSection) {
            continue;
        } else if (meaning.kind == LineMeaning::Kind::Key && SameName(meaning.name, key)) {
            found.keyLine = line;
            found.valueBegin = line.begin + meaning.valueBegin;
            found.value = meaning.value;
            break;
        }
        // The section line itself gets here too, so an empty section takes its key right below it.
        // Blank lines do not move insertAt: in "[a]\nx=1\n\n[b]" it stays 8, ahead of the blank
        // line.
        if (!IsBlankLine(bytes)) {
            found.insertAt = line.next;
            found.insertAfterOpenLine = line.end == line.next;
        }
    }
    return found;
}

std::string ReadResult(std::optional<std::string_view> found, const std::string& defaultValue) {
    std::string_view buffer = found ? UpToNul(*found) : UpToNul(defaultValue);
    // Tested before Trim, so a default of blanks alone for a missing key comes back as "", not as
    // passed.
    if (buffer.empty()) return defaultValue;
    return Trim(buffer.substr(0, kReadBufferSize - 1));
}

std::string ReadValue(std::string_view text, std::string_view section, std::string_view key,
                      const std::string& defaultValue) {
    Lookup found = Find(text, TrimBlanks(UpToNul(section)), TrimBlanks(UpToNul(key)));
    // A missing key and an empty value differ: with the default " 5 " the first gives "5", the
    // second " 5 " untouched.
    if (!found.keyLine) return ReadResult(std::nullopt, defaultValue);
    return ReadResult(found.value, defaultValue);
}

WritePlan PlanWrite(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view value) {
    using Outcome = WritePlan::Outcome;
    if (HoldsLineBreakOrNul(section) || HoldsLineBreakOrNul(key) || HoldsLineBreakOrNul(value) ||
        StartsWithUtf16Mark(text)) {
        return {Outcome::Refused, {}};
    }
    // No cut at NUL is needed here, as names holding one were refused above.
    Lookup found = Find(text, TrimBlanks(section), TrimBlanks(key));
    if (found.keyLine) {
        if (found.value == value) return {Outcome::Unchanged, {}};
        // Stops at the line's end, not at next, so the line keeps its own line end.
        return {Outcome::Changed, Spliced(text, found.valueBegin, found.keyLine->end, value)};
    }
    std::string_view lineEnd = LineEndOfFile(text);
    std::string added;
    if (found.sectionFound) {
        // An open last line must be closed first, or the new key would run on from it:
        // "[a]\r\nx=1" plus y=2 becomes "[a]\r\nx=1\r\ny=2\r\n".
        if (found.insertAfterOpenLine) added.append(lineEnd);
        added.append(KeyLine(key, value, LineEndBefore(text, found.insertAt, lineEnd)));
        return {Outcome::Changed, Spliced(text, found.insertAt, found.insertAt, added)};
    }
    // Only a section with a non-empty trimmed name gets here, because Find reports the section ""
    // as found in every text.
    if (EndsOpen(text)) added.append(lineEnd);
    added.append("[").append(section).append("]").append(lineEnd);
    added.append(KeyLine(key, value, lineEnd));
    return {Outcome::Changed, Spliced(text, text.size(), text.size(), added)};
}

}  // namespace snmpcfg::ini
