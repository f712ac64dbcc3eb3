/*
 * Checks how dates and times become text, first through the locale in force and then through a
 * DateTimeFormat that the test fills or adjusts. Two more groups go the other way round the
 * format: DatePatternFromPosix returns a pattern and a separator, and ApplyPosixTimeFormat changes
 * the format it is given. Each parameterised group has its own case struct, fixture, PrintTo and
 * table of values.
 */
#include "settings/date_time_text.h"

#include <gtest/gtest.h>

#include "locale_scope.h"

namespace snmpcfg {
namespace {

// The members run year, month, day, weekday with Sunday as 0, hour, minute, second, so this is
// 15:04:05.
constexpr LocalDateTime kAfternoon{2003, 5, 2, 5, 15, 4, 5};  // a Friday
constexpr LocalDateTime kAfterMidnight{2003, 5, 2, 5, 0, 5, 9};

struct LocaleCase {
    const char* locale;
    const char* date;
    const char* afternoon;
    const char* afterMidnight;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type. Without it a failure would show the raw bytes of the struct.
void PrintTo(const LocaleCase& c, std::ostream* out)
{
    *out << c.locale;
}


class StampsInLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(StampsInLocale, FollowLcTime)
{
    const LocaleCase& c = GetParam();
    const LocaleScope scope(c.locale);
    EXPECT_EQ(DateText(kAfternoon), c.date);
    EXPECT_EQ(TimeText(kAfternoon), c.afternoon);
    EXPECT_EQ(TimeText(kAfterMidnight), c.afterMidnight);
}

// The first three rows expect no leading zeros and a lower-case designator, although the C
// locale's own date format, %m/%d/%y, would give 05/02/03. The German and British rows have a
// 24-hour clock, so no designator follows.
INSTANTIATE_TEST_SUITE_P(
    Locales, StampsInLocale,
    testing::Values(LocaleCase{"C", "5/2/03", "3:04:05 pm", "12:05:09 am"},
                    LocaleCase{"POSIX", "5/2/03", "3:04:05 pm", "12:05:09 am"},
                    LocaleCase{"C.UTF-8", "5/2/03", "3:04:05 pm", "12:05:09 am"},
                    LocaleCase{"en_US.UTF-8", "05/02/2003", "03:04:05 PM", "12:05:09 AM"},
                    LocaleCase{"de_DE.UTF-8", "02.05.2003", "15:04:05", "00:05:09"},
                    LocaleCase{"en_GB.UTF-8", "02/05/03", "15:04:05", "00:05:09"}));

TEST(DateText, ReadsTheLocaleAgainForEachStamp)
{
    const LocaleScope outer("de_DE.UTF-8");
    EXPECT_EQ(DateText(kAfternoon), "02.05.2003");
    {
        const LocaleScope inner("C");
        EXPECT_EQ(DateText(kAfternoon), "5/2/03");
    }
    // German again once the inner scope has ended; a format cached from the C call would still
    // give 5/2/03 here.
    EXPECT_EQ(DateText(kAfternoon), "02.05.2003");
}

TEST(DateText, NamesComeFromTheLocale)
{
    const LocaleScope scope("de_DE.UTF-8");
    DateTimeFormat format = CurrentDateTimeFormat();
    // Only the pattern is replaced, so the names must stay German: dddd and mmmm give full names,
    // ddd and mmm short ones.
    format.shortDatePattern = "dddd, d. mmmm yyyy (ddd, mmm)";
    EXPECT_EQ(DateText({2003, 3, 7, 5, 0, 0, 0}, format), "Freitag, 7. M\xC3\xA4rz 2003 (Fr, M\xC3\xA4r)");
}

struct PatternCase {
    const char* pattern;
    const char* separator;
    LocalDateTime when;
    const char* text;
};

void PrintTo(const PatternCase& c, std::ostream* out)
{
    *out << c.pattern << " -> " << c.text;
}


class DatePatterns : public testing::TestWithParam<PatternCase> {};

TEST_P(DatePatterns, FillInTheDate)
{
    const PatternCase& c = GetParam();
    DateTimeFormat format;
    format.shortDatePattern = c.pattern;
    format.dateSeparator = c.separator;
    EXPECT_EQ(DateText(c.when, format), c.text);
}

// Pattern letters count in either case, and a slash stands for the separator: M/D/YY with - gives
// 5-2-03. Other characters, quotes included, are copied, so yyyy-mm-dd ignores the separator. One
// or two y give two year digits, three or four the whole year, and yyyy pads 987 to 0987.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DatePatterns,
    testing::Values(PatternCase{"m/d/yy", "/", kAfternoon, "5/2/03"},
                    PatternCase{"M/D/YY", "-", kAfternoon, "5-2-03"},
                    PatternCase{"mm/dd/yyyy", ". ", {2009, 11, 30, 1, 0, 0, 0}, "11. 30. 2009"},
                    PatternCase{"dd/mm/yy", "/", {2000, 1, 9, 0, 0, 0, 0}, "09/01/00"},
                    PatternCase{"yyyy-mm-dd", "/", {987, 1, 9, 0, 0, 0, 0}, "0987-01-09"},
                    PatternCase{"ddd d mmm", "/", kAfternoon, "Fri 2 May"},
                    PatternCase{"DDDD, MMMM d, yyyy", "/", {2003, 12, 7, 0, 0, 0, 0}, "Sunday, December 7, 2003"},
                    PatternCase{"'x' yyyy", "/", kAfternoon, "'x' 2003"},
                    PatternCase{"y/yyy", "/", kAfternoon, "03/2003"}));

struct TimeCase {
    bool twelveHour;
    bool leadingZero;
    bool designatorBefore;
    const char* separator;
    LocalDateTime when;
    const char* text;
};

void PrintTo(const TimeCase& c, std::ostream* out)
{
    *out << c.text;
}


class TimeTexts : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeTexts, ShowTheTimeOfDay)
{
    const TimeCase& c = GetParam();
    DateTimeFormat format;
    format.twelveHourClock = c.twelveHour;
    format.hourLeadingZero = c.leadingZero;
    format.designatorBefore = c.designatorBefore;
    format.timeSeparator = c.separator;
    format.amDesignator = "AM";
    format.pmDesignator = "PM";
    EXPECT_EQ(TimeText(c.when, format), c.text);
}

// On the twelve-hour clock hours 0 and 12 both show 12, with AM and PM, and 13 gives 01 with the
// leading zero. Minutes and seconds keep two digits either way, as in 7:08:09. The 24-hour rows
// show no designator, even where one is asked for in front.
INSTANTIATE_TEST_SUITE_P(
    Clocks, TimeTexts,
    testing::Values(TimeCase{true, false, false, ":", {2003, 5, 2, 5, 0, 0, 0}, "12:00:00 AM"},
                    TimeCase{true, false, false, ":", {2003, 5, 2, 5, 11, 59, 59}, "11:59:59 AM"},
                    TimeCase{true, false, false, ":", {2003, 5, 2, 5, 12, 0, 0}, "12:00:00 PM"},
                    TimeCase{true, true, false, ":", {2003, 5, 2, 5, 13, 1, 2}, "01:01:02 PM"},
                    TimeCase{true, false, true, ".", {2003, 5, 2, 5, 23, 59, 59}, "PM 11.59.59"},
                    TimeCase{false, true, false, ":", {2003, 5, 2, 5, 0, 5, 9}, "00:05:09"},
                    TimeCase{false, false, false, ":", {2003, 5, 2, 5, 7, 8, 9}, "7:08:09"},
                    TimeCase{false, false, true, ":", {2003, 5, 2, 5, 23, 0, 0}, "23:00:00"}));

TEST(TimeText, EmptyDesignatorAddsNoBlank)
{
    DateTimeFormat format;
    // The blank belongs to the designator, so without one the text must not end in a space. Hour 0
    // showing as 12 also proves that the default format has a twelve-hour clock.
    format.amDesignator = "";
    EXPECT_EQ(TimeText(kAfterMidnight, format), "12:05:09");
}

struct PosixDateCase {
    const char* dFmt;
    const char* pattern;
    const char* separator;
};

void PrintTo(const PosixDateCase& c, std::ostream* out)
{
    *out << c.dFmt;
}


class PosixDateFormats : public testing::TestWithParam<PosixDateCase> {};

TEST_P(PosixDateFormats, BecomeShortDatePatterns)
{
    const PosixDateCase& c = GetParam();
    const DatePattern date = DatePatternFromPosix(c.dFmt);
    EXPECT_EQ(date.pattern, c.pattern);
    EXPECT_EQ(date.separator, c.separator);
}

// The text between the first two fields becomes the separator and turns into a slash, here and
// where it recurs. Other text stays: "%a, %d %b %Y" gives ddd/dd mmm yyyy. With no text between
// fields the separator is a slash. E and O are skipped, %C adds nothing, and %% is a literal
// percent, so the F behind it is not expanded. One literal is split before dd because those
// letters would extend the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Formats, PosixDateFormats,
    testing::Values(PosixDateCase{"%m/%d/%y", "mm/dd/yy", "/"},
                    PosixDateCase{"%d.%m.%Y", "dd/mm/yyyy", "."},
                    PosixDateCase{"%-d/%-m/%y", "d/m/yy", "/"},
                    PosixDateCase{"%e %B %Y", "d/mmmm/yyyy", " "},
                    PosixDateCase{"%0e-%b-%Y", "dd/mmm/yyyy", "-"},
                    PosixDateCase{"%d. %m. %Y.", "dd/mm/yyyy.", ". "},
                    PosixDateCase{"%a, %d %b %Y", "ddd/dd mmm yyyy", ", "},
                    PosixDateCase{"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
                                  "yyyy/mm\xE6\x9C\x88" "dd\xE6\x97\xA5", "\xE5\xB9\xB4"},
                    PosixDateCase{"%F", "yyyy/mm/dd", "-"},
                    PosixDateCase{"%D", "mm/dd/yy", "/"},
                    PosixDateCase{"%Od-%Om-%Ey", "dd/mm/yy", "-"},
                    PosixDateCase{"%OC%Oy %b %Od %A", "yy/mmm/dd/dddd", " "},
                    PosixDateCase{"%A", "dddd", "/"},
                    PosixDateCase{"%Y%m%d", "yyyymmdd", "/"},
                    PosixDateCase{"%%F%d.%m", "%Fdd/mm", "."},
                    PosixDateCase{"100%% %Z", "", "/"}));

struct PosixTimeCase {
    const char* tFmt;
    const char* tFmtAmPm;
    bool twelveHour;
    bool leadingZero;
    bool designatorBefore;
    const char* separator;
};

void PrintTo(const PosixTimeCase& c, std::ostream* out)
{
    *out << c.tFmt;
}


class PosixTimeFormats : public testing::TestWithParam<PosixTimeCase> {};

TEST_P(PosixTimeFormats, SetTheClock)
{
    const PosixTimeCase& c = GetParam();
    DateTimeFormat format;
    ApplyPosixTimeFormat(c.tFmt, c.tFmtAmPm, format);
    EXPECT_EQ(format.twelveHourClock, c.twelveHour);
    EXPECT_EQ(format.hourLeadingZero, c.leadingZero);
    EXPECT_EQ(format.designatorBefore, c.designatorBefore);
    EXPECT_EQ(format.timeSeparator, c.separator);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PosixTimeFormats,
    testing::Values(PosixTimeCase{"%T", "%I:%M:%S %p", false, true, false, ":"},
                    PosixTimeCase{"%r", "%I:%M:%S %p", true, true, false, ":"},
                    PosixTimeCase{"%l:%M:%S %p", "", true, false, false, ":"},
                    PosixTimeCase{"%p %I:%M:%S %Z", "", true, true, true, ":"},
                    PosixTimeCase{"%Z %I:%M:%S %p", "", true, true, false, ":"},
                    PosixTimeCase{"%k:%M:%S", "", false, false, false, ":"},
                    PosixTimeCase{"%-H.%M.%S", "", false, false, false, "."},
                    PosixTimeCase{"%OH:%OM:%OS", "", false, true, false, ":"},
                    PosixTimeCase{"%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", "", false, true, false, "\xE6\x99\x82"},
                    PosixTimeCase{"%R", "", false, true, false, ":"},
                    // Without an hour the fallbacks stay.
                    PosixTimeCase{"%r", "", true, false, false, ":"}));

}  // namespace
}  // namespace snmpcfg
