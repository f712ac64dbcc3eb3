#include "startup/switch_parser.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "text/byte_text.h"

namespace snmpcfg {

namespace {

struct Switch {
    std::string_view text;
    std::string StartupSwitches::*field;
};

// Tested in this order; the first that occurs in an argument takes it, so
// "/SD:/Inbox/" sets the address, not the folder.
constexpr std::array<Switch, 4> kSwitches = {{
    {"/I", &StartupSwitches::InitialIp},
    {"/R", &StartupSwitches::ReadCommunity},
    {"/W", &StartupSwitches::WriteCommunity},
    {"/S", &StartupSwitches::SettingsFolder},
}};

struct Match {
    const Switch* which = nullptr;
    std::size_t position = 0;  // 1-based, of the switch's first character
};

Match FirstSwitch(std::string_view argument) {
    for (const Switch& s : kSwitches) {
        if (const std::size_t p = Position(s.text, argument); p != 0) return {&s, p};
    }
    return {};
}

void ApplyArgument(StartupSwitches& switches, const std::string& argument) {
    const Match match = FirstSwitch(argument);
    if (match.which == nullptr) return;
    const auto n = static_cast<std::int64_t>(argument.size());
    const auto start = static_cast<std::int64_t>(match.position) + 2;
    switches.*match.which->field = SubString(argument, start, n - start + 1);
}

}  // namespace

void ParseSwitches(StartupSwitches& switches, const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) ApplyArgument(switches, argument);
}

}  // namespace snmpcfg
