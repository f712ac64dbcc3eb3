/*
 * Pins down the byte-wise text helpers: trimming, one-based substring and search, and conversion
 * between text and 32-bit signed integers. The plain helpers are checked call by call, while the
 * conversion runs over a table in which each row holds a text and either its value or a refusal.
 * Both outcomes go through one parameterised test body, so a new form needs only a new row.
 */
#include "text/byte_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace snmpcfg {
namespace {

TEST(Trim, RemovesBytesUpToCode32AtBothEndsOnly) {
    EXPECT_EQ(Trim(" \t\r\n a b \x01\x1f "), "a b");
    // The length is given because a string built from the bare literal would end at its first NUL.
    EXPECT_EQ(Trim(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(Trim(" \x01\t"), "");
    EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0");  // 128 and above stay
    EXPECT_EQ(Trim("\x7f"), "\x7f");
}

TEST(SubString, OneBasedStartAndCountCutAtTheEnd) {
    EXPECT_EQ(SubString("abcdef", 2, 3), "bcd");
    EXPECT_EQ(SubString("abcdef", 4, 100), "def");
    EXPECT_EQ(SubString("abcdef", 6, 1), "f");
    EXPECT_EQ(SubString("abcdef", 7, 1), "");   // past the end
    EXPECT_EQ(SubString("abcdef", 0, 3), "");   // below 1
    EXPECT_EQ(SubString("abcdef", 2, -1), "");  // negative count
    EXPECT_EQ(SubString("abcdef", 2, 0), "");
    EXPECT_EQ(SubString("", 1, 1), "");
}

TEST(Position, FirstOccurrenceOneBasedCaseCounts) {
    // What is sought comes first, the text second: "/I" starts at index 1 of "x/Iy/I", hence 2.
    EXPECT_EQ(Position("/I", "x/Iy/I"), 2u);
    EXPECT_EQ(Position("/I", "/i"), 0u);
    EXPECT_EQ(Position("ab", "ab"), 1u);
    // An empty search text gives 0, the same answer as no match.
    EXPECT_EQ(Position("", "abc"), 0u);
    EXPECT_EQ(Position("abc", "ab"), 0u);
}

struct ConversionCase {
    std::string text;
    std::optional<std::int32_t> value;  // nullopt: ConvertError
};

class TextToIntTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(TextToIntTest, AcceptsOrRefuses) {
    const ConversionCase& c = GetParam();
    if (c.value) {
        EXPECT_EQ(TextToInt(c.text), *c.value) << "text: '" << c.text << "'";
    } else {
        EXPECT_THROW(TextToInt(c.text), ConvertError) << "text: '" << c.text << "'";
    }
}

// Hexadecimal is read as a 32-bit pattern, so $FFFFFFFF is -1, while decimal 2147483648 is refused
// as out of range. Leading zeros do not count towards the width: ten digits pass in $0000000001,
// but $100000000 needs 33 bits. Spaces may lead but not trail, and a sign cannot stand before or
// after a hexadecimal prefix. The lowest value is written -2147483647 - 1 because 2147483648 does
// not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Forms, TextToIntTest,
    ::testing::Values(
        ConversionCase{"0", 0}, ConversionCase{"161", 161}, ConversionCase{"007", 7},
        ConversionCase{"+1", 1}, ConversionCase{"-1", -1}, ConversionCase{"   42", 42},
        ConversionCase{"2147483647", 2147483647}, ConversionCase{"-2147483648", -2147483647 - 1},
        ConversionCase{"$10", 16}, ConversionCase{"x1f", 31}, ConversionCase{"X1F", 31},
        ConversionCase{"0x10", 16}, ConversionCase{"0XaB", 171}, ConversionCase{"$FFFFFFFF", -1},
        ConversionCase{"$80000000", -2147483647 - 1}, ConversionCase{" $0000000001", 1},
        // refused
        ConversionCase{"", std::nullopt}, ConversionCase{"   ", std::nullopt},
        ConversionCase{"+", std::nullopt}, ConversionCase{"-", std::nullopt},
        ConversionCase{"$", std::nullopt}, ConversionCase{"0x", std::nullopt},
        ConversionCase{"x", std::nullopt}, ConversionCase{"1 ", std::nullopt},
        ConversionCase{"\t1", std::nullopt}, ConversionCase{"1.5", std::nullopt},
        ConversionCase{"abc", std::nullopt}, ConversionCase{"--1", std::nullopt},
        ConversionCase{"+-1", std::nullopt}, ConversionCase{"-$10", std::nullopt},
        ConversionCase{"+0x10", std::nullopt}, ConversionCase{"$1G", std::nullopt},
        ConversionCase{"2147483648", std::nullopt}, ConversionCase{"-2147483649", std::nullopt},
        ConversionCase{"$100000000", std::nullopt}, ConversionCase{"$-1", std::nullopt},
        ConversionCase{"0x+1", std::nullopt}, ConversionCase{"$ 1", std::nullopt},
        ConversionCase{"0x0x1", std::nullopt},
        ConversionCase{"99999999999999999999", std::nullopt}));

TEST(TextToInt, ErrorNamesTheText) {
    try {
        TextToInt("abc");
        // Reached only when nothing was thrown; without it a conversion that accepted the text
        // would pass.
        FAIL() << "no ConvertError";
    } catch (const ConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("'abc'"), std::string::npos) << e.what();
    }
}

TEST(IntToText, PlainSignedDecimal) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(-1), "-1");
    EXPECT_EQ(IntToText(255), "255");
}

}  // namespace
}  // namespace snmpcfg
