#pragma once
// The four texts taken from the command line.

#include <cstddef>
#include <string>
#include <string_view>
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

// Where in `argument` (0-based) the text that ParseSwitches takes for "/R" or
// "/W" begins; npos when the argument sets another field or none.
std::size_t SecretValueStart(std::string_view argument);

}  // namespace snmpcfg
