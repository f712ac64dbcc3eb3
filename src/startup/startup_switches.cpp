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

struct Found {
    const Switch* which = nullptr;
    std::size_t textAt = 0;  // 0-based offset of the text after the switch
};

// The switch that takes the argument, if any.
Found SwitchIn(std::string_view argument) {
    for (const Switch& s : kSwitches) {
        const std::size_t p = Position(s.text, argument);
        if (p != 0) return {&s, p - 1 + s.text.size()};
    }
    return {};
}

void ApplyArgument(StartupSwitches& switches, const std::string& argument) {
    const Found found = SwitchIn(argument);
    if (found.which == nullptr) return;
    const auto n = static_cast<std::int64_t>(argument.size());
    const auto start = static_cast<std::int64_t>(found.textAt) + 1;
    switches.*found.which->field = SubString(argument, start, n - start + 1);
}

}  // namespace

std::size_t SecretTextAt(std::string_view argument) {
    const Found found = SwitchIn(argument);
    const bool secret = found.which != nullptr && (found.which->field == &StartupSwitches::WriteCommunity ||
                                                   found.which->field == &StartupSwitches::ReadCommunity);
    return secret ? found.textAt : std::string_view::npos;
}

void ParseSwitches(StartupSwitches& switches, const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) ApplyArgument(switches, argument);
}

}  // namespace snmpcfg
