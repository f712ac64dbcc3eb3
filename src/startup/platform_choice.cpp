#include "startup/platform_choice.h"

#include <cstdlib>

namespace snmpcfg {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::optional<std::string> ChosenPlatform(const char* userChoice, const char* display) {
    if (IsSet(userChoice) || !IsSet(display)) return std::nullopt;
    return "xcb";
}

void ChoosePlatform() {
    const auto platform = ChosenPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"));
    if (platform) setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
}

}  // namespace snmpcfg
