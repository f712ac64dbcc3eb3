/*
 * Checks the date and time texts that follow the current locale. The calls pass no format, so the
 * LocaleScope decides the outcome and has to outlive the checks made under it. One table varies
 * the locale for two fixed moments, the next test nests two scopes, and the last keeps the C
 * locale and varies the moment.
 */
#include "settings/record/date_time_text.h"

#include <gtest/gtest.h>

#include "locale_scope.h"

namespace snmpcfg {
namespace {

// The order is year, month, day, weekday with Sunday as 0, hour, minute, second.
constexpr LocalDateTime kAfternoon{2003, 5, 2, 5, 15, 4, 5};  // a Friday
constexpr LocalDateTime kAfterMidnight{2003, 5, 2, 5, 0, 5, 9};

struct LocaleCase {
    const char* locale;
    const char* date;
    const char* afternoon;
    const char* afterMidnight;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.locale; }

class StampsInLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(StampsInLocale, FollowLcTime) {
    const LocaleCase& c = GetParam();
    const LocaleScope scope(c.locale);
    EXPECT_EQ(DateText(kAfternoon), c.date);
    EXPECT_EQ(TimeText(kAfternoon), c.afternoon);
    EXPECT_EQ(TimeText(kAfterMidnight), c.afterMidnight);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, StampsInLocale,
    testing::Values(LocaleCase{"C", "5/2/03", "3:04:05 pm", "12:05:09 am"},
                    LocaleCase{"POSIX", "5/2/03", "3:04:05 pm", "12:05:09 am"},
                    LocaleCase{"C.UTF-8", "5/2/03", "3:04:05 pm", "12:05:09 am"},
                    LocaleCase{"en_US.UTF-8", "05/02/2003", "03:04:05 PM", "12:05:09 AM"},
                    LocaleCase{"de_DE.UTF-8", "02.05.2003", "15:04:05", "00:05:09"},
                    LocaleCase{"en_GB.UTF-8", "02/05/03", "15:04:05", "00:05:09"},
                    // Its time format ends in the zone, which a stamp leaves out.
                    LocaleCase{"en_IN.UTF-8", "02/05/03", "03:04:05 PM", "12:05:09 AM"}));

TEST(DateText, ReadsTheLocaleAgainForEachStamp) {
    const LocaleScope outer("de_DE.UTF-8");
    EXPECT_EQ(DateText(kAfternoon), "02.05.2003");
    {
        const LocaleScope inner("C");
        EXPECT_EQ(DateText(kAfternoon), "5/2/03");
    }
    // Needs the inner scope to restore German when it ends; a format cached from the C call would
    // give 5/2/03.
    EXPECT_EQ(DateText(kAfternoon), "02.05.2003");
}

TEST(DateText, PlainFormsHaveNoLeadingZerosAndATwelveHourClock) {
    const LocaleScope scope("C");
    const struct {
        // Picked at the edges: hours 0 and 12 both show 12, with am and pm, 23 becomes 11, and the
        // years 2000 and 2099 shrink to 00 and 99.
        LocalDateTime when;
        const char* date;
        const char* time;
    } cases[] = {{{2000, 1, 9, 0, 0, 0, 0}, "1/9/00", "12:00:00 am"},
                 {{2003, 5, 2, 5, 11, 59, 59}, "5/2/03", "11:59:59 am"},
                 {{2009, 11, 30, 1, 12, 0, 0}, "11/30/09", "12:00:00 pm"},
                 {{2099, 12, 31, 4, 23, 1, 2}, "12/31/99", "11:01:02 pm"}};
    for (const auto& c : cases) {
        EXPECT_EQ(DateText(c.when), c.date);
        EXPECT_EQ(TimeText(c.when), c.time) << c.date;
    }
}

}  // namespace
}  // namespace snmpcfg
