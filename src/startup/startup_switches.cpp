#include "startup/startup_switches.h"

#include <array>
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

void ApplyArgument(StartupSwitches& switches, const std::string& argument) {
    for (const Switch& s : kSwitches) {
        const std::size_t p = Position(s.text, argument);
        if (p == 0) continue;
        const auto n = static_cast<std::int64_t>(argument.size());
        const auto start = static_cast<std::int64_t>(p) + 2;
        switches.*s.field = SubString(argument, start, n - start + 1);
        return;
    }
}

}  // namespace

void ParseSwitches(StartupSwitches& switches, const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) ApplyArgument(switches, argument);
}

}  // namespace snmpcfg
