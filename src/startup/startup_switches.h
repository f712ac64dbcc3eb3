#pragma once
// The four texts taken from the command line.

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

// Where the community text of an argument that "/W" or "/R" takes begins,
// or npos when the argument sets no community.
std::size_t SecretTextAt(std::string_view argument);

}  // namespace snmpcfg
