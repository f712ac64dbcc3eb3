#pragma once
// Text helpers shared by the whole program. Texts are byte strings: one byte is
// one character, lengths and positions count bytes, nothing is decoded.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace snmpcfg {

// Raised when a text is not an integer that TextToInt accepts.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(std::string_view text);
};

// Removes every leading and trailing byte whose code is 32 or less.
std::string Trim(std::string_view text);

// The text from the 1-based position `start`, at most `count` bytes long.
// A start below 1 or past the end, or a negative count, gives the empty text.
std::string SubString(std::string_view text, std::int64_t start, std::int64_t count);

// 1-based position of the first occurrence of `needle` in `text`, 0 when
// there is none (also for an empty needle). Bytes compare exactly.
std::size_t Position(std::string_view needle, std::string_view text);

// Accepts leading blanks (code 32 only), then either an optional sign with
// decimal digits in the 32-bit signed range, or, without a sign, one of the
// prefixes "$", "x", "X", "0x", "0X" with hexadecimal digits that fit in 32
// bits, taken as a 32-bit pattern ("$FFFFFFFF" is -1). Anything else, a
// trailing blank included, raises ConvertError.
std::int32_t TextToInt(std::string_view text);

// Plain signed decimal.
std::string IntToText(std::int64_t value);

}  // namespace snmpcfg
