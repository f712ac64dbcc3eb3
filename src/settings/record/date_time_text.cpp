#include "settings/record/date_time_text.h"

#include <langinfo.h>

#include <array>
#include <chrono>
#include <clocale>
#include <ctime>
#include <string_view>

#include "text/byte_text.h"

namespace snmpcfg {
namespace {

// The forms of the C and POSIX locales, whose own formats are "%m/%d/%y" and
// "%H:%M:%S". "-" drops the leading zero, "%P" gives "am" or "pm".
constexpr const char* kPlainDate = "%-m/%-d/%y";
constexpr const char* kPlainTime = "%-I:%M:%S %P";

bool IsPlainLocale() {
    const char* name = std::setlocale(LC_TIME, nullptr);
    const std::string_view locale = name != nullptr ? name : "C";
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// The moment as strftime takes it, with the day of the year for formats
// that show it (%j); the fields stay as given, also in the hour that a
// change to summer time skips.
std::tm BrokenDown(const LocalDateTime& when) {
    std::tm moment{};
    moment.tm_year = when.year - 1900;
    moment.tm_mon = when.month - 1;
    moment.tm_mday = when.day;
    moment.tm_wday = when.weekday;
    moment.tm_hour = when.hour;
    moment.tm_min = when.minute;
    moment.tm_sec = when.second;
    moment.tm_isdst = -1;
    // Counted from the date: mktime would look for the time zone's file again on every stamp.
    using namespace std::chrono;
    const year_month_day date{year{when.year}, month{static_cast<unsigned>(when.month)},
                              day{static_cast<unsigned>(when.day)}};
    moment.tm_yday = (sys_days{date} - sys_days{date.year() / January / 1}).count();
    return moment;
}

// A stamp is a date or a time of day and names no time zone, though some
// locales' formats do ("%I:%M:%S %p %Z"): the zone goes with one blank beside it.
std::string WithoutZone(std::string format) {
    for (std::size_t at = format.find('%'); at != std::string::npos; at = format.find('%', at)) {
        const char conversion = at + 1 < format.size() ? format[at + 1] : '\0';
        if (conversion != 'Z' && conversion != 'z') {
            at += 2;
            continue;
        }
        std::size_t begin = at;
        std::size_t end = at + 2;
        if (begin > 0 && format[begin - 1] == ' ')
            --begin;
        else if (end < format.size() && format[end] == ' ')
            ++end;
        format.erase(begin, end - begin);
        at = begin;
    }
    return format;
}

// strftime's text for `format`, or for `plain` where the locale is C or
// POSIX or gives no text. Blanks beside an empty field go (a 12-hour clock in
// a locale without names for am and pm).
std::string Stamp(const LocalDateTime& when, const char* format, const char* plain) {
    if (IsPlainLocale() || *format == '\0') format = plain;
    const std::tm moment = BrokenDown(when);
    std::array<char, 256> text{};
    const std::size_t length =
        std::strftime(text.data(), text.size(), WithoutZone(format).c_str(), &moment);
    if (length == 0 && format != plain) return Stamp(when, plain, plain);
    return Trim(std::string_view(text.data(), length));
}

}  // namespace

std::string DateText(const LocalDateTime& when) {
    return Stamp(when, nl_langinfo(D_FMT), kPlainDate);
}

std::string TimeText(const LocalDateTime& when) {
    const char* time = nl_langinfo(T_FMT);
    return Stamp(when, *time != '\0' ? time : nl_langinfo(T_FMT_AMPM), kPlainTime);
}

}  // namespace snmpcfg
