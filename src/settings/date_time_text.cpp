/*
 * Builds date and time text from a local time and a set of locale items. The date comes from
 * walking the short date pattern run by run, the time from joining its fields in a fixed order.
 * The overloads without a format fetch the current locale's items and pass them on, so both forms
 * share one path.
 */
#include "settings/date_time_text.h"

#include <cctype>
#include <cstdio>

namespace snmpcfg {
namespace {

std::string Digits(int value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// A number outside 1 to N gives a reference to a static empty string, so a bad month or weekday
// adds no text and never indexes past the array.
template <std::size_t N>
const std::string& Name(const std::array<std::string, N>& names, int oneBased)
{
    static const std::string none;
    return oneBased >= 1 && oneBased <= static_cast<int>(N) ? names[oneBased - 1] : none;
}

// One run of a pattern letter ("d", "mmm", "yyyy", ...) filled in.
std::string DateField(char letter, std::size_t count, const LocalDateTime& when, const DateTimeFormat& format)
{
    switch (letter) {
    case 'd':
        if (count == 1) return Digits(when.day, 1);
        if (count == 2) return Digits(when.day, 2);
        // weekday is 0 for Sunday while Name counts from one, hence the + 1.
        return Name(count == 3 ? format.shortDayNames : format.longDayNames, when.weekday + 1);
    case 'm':
        if (count == 1) return Digits(when.month, 1);
        if (count == 2) return Digits(when.month, 2);
        return Name(count == 3 ? format.shortMonthNames : format.longMonthNames, when.month);
    default:  // 'y'
        // 2005 gives "05" for one or two letters and "2005" for three or more.
        return count <= 2 ? Digits(when.year % 100, 2) : Digits(when.year, 4);
    }
}

int TwelveHour(int hour)
{
    // Hours 0 and 12 both show as 12; 13 shows as 1.
    return hour % 12 == 0 ? 12 : hour % 12;
}

}  // namespace

std::string DateText(const LocalDateTime& when, const DateTimeFormat& format)
{
    const std::string& pattern = format.shortDatePattern;
    std::string text;
    for (std::size_t i = 0; i < pattern.size();) {
        // The unsigned char cast keeps bytes of 128 and above within the range tolower accepts.
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        if (letter != 'd' && letter != 'm' && letter != 'y') {
            text += pattern[i] == '/' ? format.dateSeparator : std::string(1, pattern[i]);
            ++i;
            continue;
        }
        std::size_t count = 1;
        // Letter case does not split a run: "Mm" is one field of two letters.
        while (i + count < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + count])) == letter) {
            ++count;
        }
        text += DateField(letter, count, when, format);
        i += count;
    }
    return text;
}

std::string TimeText(const LocalDateTime& when, const DateTimeFormat& format)
{
    const int hour = format.twelveHourClock ? TwelveHour(when.hour) : when.hour;
    std::string text = Digits(hour, format.hourLeadingZero ? 2 : 1) + format.timeSeparator +
                       Digits(when.minute, 2) + format.timeSeparator + Digits(when.second, 2);
    if (!format.twelveHourClock) return text;
    // Chosen by the 24-hour value, since the converted hour is 12 at both midnight (am) and noon
    // (pm).
    const std::string& designator = when.hour < 12 ? format.amDesignator : format.pmDesignator;
    if (designator.empty()) return text;
    return format.designatorBefore ? designator + " " + text : text + " " + designator;
}

std::string DateText(const LocalDateTime& when)
{
    return DateText(when, CurrentDateTimeFormat());
}

std::string TimeText(const LocalDateTime& when)
{
    return TimeText(when, CurrentDateTimeFormat());
}

}  // namespace snmpcfg
