#pragma once
// Date and time stamps in the user's locale (LC_TIME), with the fallbacks
// "m/d/yy", "/", ":", 12-hour clock without a leading zero, "am"/"pm" after.

#include <string>

#include "settings/clock.h"
#include "settings/date_time_format.h"

namespace snmpcfg {

// The stamps in the current locale, whose items are read anew for each one.
std::string DateText(const LocalDateTime& when);
std::string TimeText(const LocalDateTime& when);

// The same texts for explicitly given items.
std::string DateText(const LocalDateTime& when, const DateTimeFormat& format);
std::string TimeText(const LocalDateTime& when, const DateTimeFormat& format);

}  // namespace snmpcfg
