#include "startup/platform_choice.h"

#include <cstdlib>
#include <initializer_list>

namespace snmpcfg {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::optional<std::string> ChosenPlatform(const char* userChoice, const char* display) {
    if (IsSet(userChoice) || !IsSet(display)) return std::nullopt;
    // A display that is named but cannot be opened is no display: Qt then
    // goes on to Wayland, where a session has it.
    return "xcb;wayland";
}

void ChoosePlatform() {
    const auto platform = ChosenPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"));
    if (platform) setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
}

bool NoDisplayAtAll(EnvironmentLookup lookup) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (IsSet(lookup(name))) return false;
    }
    return true;
}

}  // namespace snmpcfg
