/*
 * Cuts, trims and searches byte strings and converts between text and integers. TextToInt skips
 * leading blanks and hands the rest to Parse, which picks hexadecimal or decimal by the prefix; an
 * empty result becomes a ConvertError that quotes the whole input. No state is kept between calls.
 */
#include "text/byte_text.h"

#include <algorithm>
#include <optional>

#include "text/whole_number.h"

namespace snmpcfg {

namespace {

// The unsigned parameter keeps bytes from 128 up, negative where char is signed, from counting as
// blanks.
bool IsTrimmed(unsigned char c) { return c <= 32; }

std::string Quoted(std::string_view text) {
    // Control bytes would garble the message; show them as \xNN.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "'";
    // Unsigned bytes keep both indexes into kHex within 0 to 15: byte 10 gives 0 and 10, shown as
    // \x0A.
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "'";
}

// Taken as a 32-bit pattern: "FFFFFFFF" is -1.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
    const auto value = WholeNumber<std::uint32_t>(digits, 16);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    // from_chars takes "-" but not "+".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // With the "+" gone, WholeNumber would read "+-5" as -5.
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    return WholeNumber<std::int32_t>(text, 10);
}

std::optional<std::int32_t> Parse(std::string_view text) {
    // A matching prefix settles the base: "$" alone fails as empty hexadecimal and is not tried as
    // decimal.
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) return ParseHex(text.substr(prefix.size()));
    }
    return ParseDecimal(text);
}

}  // namespace

ConvertError::ConvertError(std::string_view text)
    : std::runtime_error(Quoted(text) + " is not a valid integer value") {}

std::string Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsTrimmed(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && IsTrimmed(static_cast<unsigned char>(text[last - 1]))) --last;
    return std::string(text.substr(first, last - first));
}

std::string SubString(std::string_view text, std::int64_t start, std::int64_t count) {
    const auto size = static_cast<std::int64_t>(text.size());
    if (start < 1 || start > size || count < 0) return {};
    const auto from = static_cast<std::size_t>(start - 1);
    // Comparing with the bytes left avoids adding start and count, which could overflow. In
    // "abcdef", start 5 and count 10 give min(10, 2), so "ef".
    const auto length = static_cast<std::size_t>(std::min(count, size - start + 1));
    return std::string(text.substr(from, length));
}

std::size_t Position(std::string_view needle, std::string_view text) {
    if (needle.empty()) return 0;
    const std::size_t at = text.find(needle);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::int32_t TextToInt(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (const auto value = Parse(rest)) return *value;
    throw ConvertError(text);
}

std::string IntToText(std::int64_t value) { return std::to_string(value); }

}  // namespace snmpcfg
