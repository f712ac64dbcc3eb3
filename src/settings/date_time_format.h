#pragma once
// The items of the user's locale that shape the date and time stamps, with
// the fallbacks that hold where the locale has none (and in the C locale).

#include <array>
#include <string>
#include <string_view>

namespace snmpcfg {

struct DateTimeFormat {
    // Short date pattern: d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy in any
    // letter case; "/" stands for dateSeparator, anything else for itself.
    std::string shortDatePattern = "m/d/yy";
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    bool hourLeadingZero = false;
    bool twelveHourClock = true;
    std::string amDesignator = "am";
    std::string pmDesignator = "pm";
    bool designatorBefore = false;
    // Names as the C locale gives them; the day names begin with Sunday.
    std::array<std::string, 12> shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 7> shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
};

// A POSIX date format (D_FMT) as a short date pattern and its separator: the
// literal text between the first two fields is the separator, and each
// stretch between fields that equals it becomes "/".
struct DatePattern {
    std::string pattern;
    std::string separator;
};
DatePattern DatePatternFromPosix(std::string_view dFmt);

// Takes the clock, the leading zero, the time separator and the designator's
// side from a POSIX time format (T_FMT, with "%r" standing for tFmtAmPm).
// Items that the format does not show keep what `format` holds.
void ApplyPosixTimeFormat(std::string_view tFmt, std::string_view tFmtAmPm, DateTimeFormat& format);

// The items of the current LC_TIME locale, read afresh on each call.
DateTimeFormat CurrentDateTimeFormat();

}  // namespace snmpcfg
