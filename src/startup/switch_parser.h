#pragma once
// The switch parser: the command line's arguments to StartupSwitches.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/startup_switches.h"

namespace snmpcfg {

// Applies each argument in turn: the first of "/I", "/R", "/W", "/S" that
// occurs anywhere in it sets its field to everything after the switch.
void ParseSwitches(StartupSwitches& switches, const std::vector<std::string>& arguments);

// Where in `argument` (0-based) the community text begins, when
// ParseSwitches takes the argument for "/R" or "/W": just past the first
// "/R" or "/W" in it. npos when the argument sets another field or none.
std::size_t SecretValueStart(std::string_view argument);

}  // namespace snmpcfg
