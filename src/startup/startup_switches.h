#pragma once
// The four texts taken from the command line.

#include <string>
#include <vector>

namespace snmpcfg {

struct StartupSwitches {
    std::string InitialIp;       // "/I"
    std::string ReadCommunity;   // "/R": kept, read by nothing
    std::string WriteCommunity;  // "/W"
    std::string SettingsFolder;  // "/S"
};

// Applies each argument in turn: the first of "/I", "/R", "/W", "/S" that
// occurs anywhere in it sets its field to everything after the switch.
void ParseSwitches(StartupSwitches& switches, const std::vector<std::string>& arguments);

}  // namespace snmpcfg
