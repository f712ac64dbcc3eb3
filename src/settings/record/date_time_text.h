#pragma once
// Date and time stamps in the user's locale (LC_TIME). The locale is read
// again for each stamp: Linux announces no change of it.

#include <string>

#include "settings/record/clock.h"

namespace snmpcfg {

// The locale's date (D_FMT); "m/d/yy" without leading zeros in the C and
// POSIX locales.
std::string DateText(const LocalDateTime& when);

// The locale's time (T_FMT, or T_FMT_AMPM where T_FMT is empty);
// "h:mm:ss am" or "pm" on a 12-hour clock in the C and POSIX locales.
std::string TimeText(const LocalDateTime& when);

}  // namespace snmpcfg
