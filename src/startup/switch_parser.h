#pragma once
// The switch parser: the command line's arguments to StartupSwitches.

#include <string>
#include <vector>

#include "dialog/startup_switches.h"

namespace snmpcfg {

// Applies each argument in turn: the first of "/I", "/R", "/W", "/S" that
// occurs anywhere in it sets its field to everything after the switch.
void ParseSwitches(StartupSwitches& switches, const std::vector<std::string>& arguments);

}  // namespace snmpcfg
