#pragma once
// Date and time stamps in the user's locale (LC_TIME), with the fallbacks
// "m/d/yy", "/", ":", 12-hour clock without a leading zero, "am"/"pm" after.

#include <string>

#include "settings/clock.h"

namespace snmpcfg {

std::string DateText(const LocalDateTime& when);
std::string TimeText(const LocalDateTime& when);

}  // namespace snmpcfg
