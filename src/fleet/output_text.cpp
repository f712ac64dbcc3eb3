#include "fleet/output_text.h"

#include <unicode/uchar.h>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace snmpcfg::fleet {

namespace {

// One well-formed UTF-8 sequence: its length and its code point; length 0
// where the byte at `at` begins none (overlong forms, surrogates and values
// beyond U+10FFFF included).
struct Sequence {
    std::size_t length = 0;
    char32_t code = 0;
};

Sequence Utf8At(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {1, lead};
    const std::size_t length = lead < 0xC2   ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || at + length > text.size()) return {};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {};
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    const unsigned char second = byte(at + 1);
    if (lead == 0xE0 && second < 0xA0) return {};   // overlong
    if (lead == 0xED && second >= 0xA0) return {};  // surrogates
    if (lead == 0xF0 && second < 0x90) return {};   // overlong
    if (lead == 0xF4 && second >= 0x90) return {};  // beyond U+10FFFF
    return {length, code};
}

// Shows as a blank in every font, yet is a symbol, not a space.
constexpr char32_t kBlankBraillePattern = 0x2800;

// A character that a terminal must not get as it is: a C0 or C1 control; one
// that shows nothing yet changes what a terminal shows around it (a
// direction mark, embedding, override or isolate, a zero-width space or
// joiner, a byte-order mark: Unicode's format characters); a line or
// paragraph separator; or one that a reader cannot tell from a plain space
// or from nothing at all: every space but U+0020 (the no-break space, the
// ideographic space, ...), what Unicode has programs show as nothing (the
// soft hyphen, the Hangul fillers, variation selectors, ...), the blank
// braille pattern, and code points that no character is assigned to yet.
bool Unprintable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
    if (c < 0x7F) return false;  // printable ASCII, the plain space too
    const auto code = static_cast<UChar32>(c);
    switch (static_cast<UCharCategory>(u_charType(code))) {
        case U_FORMAT_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
        case U_UNASSIGNED: return true;
        default: break;
    }
    return c == kBlankBraillePattern ||
           u_hasBinaryProperty(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

void AppendUnit(std::string& out, unsigned unit) {
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\u%04x", unit);
    out += escape;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const Sequence s = Utf8At(text, at);
        if (s.length == 0) {
            AppendUnit(out, 0xFFFD);
            ++at;
            continue;
        }
        at += s.length;
        switch (s.code) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (s.code >= 0x20 && s.code < 0x7F) {
            out += static_cast<char>(s.code);
        } else if (s.code < 0x10000) {
            AppendUnit(out, s.code);
        } else {
            AppendUnit(out, 0xD800 + ((s.code - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((s.code - 0x10000) & 0x3FF));
        }
    }
    out += '"';
}

bool ValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Sequence s = Utf8At(text, at);
        if (s.length == 0) return false;
        at += s.length;
    }
    return true;
}

std::string Hex(std::string_view bytes) {
    static constexpr std::string_view kDigits = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

void AppendJson(std::string& out, const nlohmann::ordered_json& value);

// A member; a text that is not valid UTF-8 is followed by a member of the
// same name and "Bytes", all its bytes in hexadecimal.
void AppendMember(std::string& out, const std::string& key, const nlohmann::ordered_json& value) {
    AppendJsonString(out, key);
    out += ':';
    AppendJson(out, value);
    if (!value.is_string()) return;
    const std::string& text = value.get_ref<const std::string&>();
    if (ValidUtf8(text)) return;
    out += ',';
    AppendJsonString(out, key + "Bytes");
    out += ':';
    AppendJsonString(out, Hex(text));
}

void AppendJson(std::string& out, const nlohmann::ordered_json& value) {
    if (value.is_string()) return AppendJsonString(out, value.get_ref<const std::string&>());
    if (value.is_object()) {
        out += '{';
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) out += ',';
            AppendMember(out, it.key(), it.value());
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) out += ',';
            AppendJson(out, *it);
        }
        out += ']';
    } else {
        out += value.dump();  // numbers, true, false, null
    }
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Sequence s = Utf8At(text, at);
        if (s.length == 0 || Unprintable(s.code)) {
            shown += '?';
            at += s.length == 0 ? 1 : s.length;
        } else {
            shown.append(text.substr(at, s.length));
            at += s.length;
        }
    }
    return shown;
}

std::string PrintableCut(std::string_view text, std::size_t characters) {
    std::string shown = Printable(text);
    // Printable leaves well-formed UTF-8: a character begins at every byte
    // that does not continue one.
    std::size_t count = 0;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if ((static_cast<unsigned char>(shown[at]) & 0xC0) == 0x80) continue;
        if (count++ == characters) {
            shown.resize(at);
            return shown + "...";
        }
    }
    return shown;
}

std::string JsonLine(const nlohmann::ordered_json& object) {
    std::string line;
    AppendJson(line, object);
    return line;
}

std::string ValidUtf8Text(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Sequence s = Utf8At(text, at);
        valid.append(s.length == 0 ? std::string_view("\xef\xbf\xbd") : text.substr(at, s.length));
        at += s.length == 0 ? 1 : s.length;
    }
    return valid;
}

}  // namespace snmpcfg::fleet
