#include "startup/platform_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace snmpcfg {
namespace {

TEST(ChosenPlatform, X11WheneverADisplayIsThereAndTheUserChoseNothing) {
    struct Case {
        const char* userChoice;
        const char* display;
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        {nullptr, ":0", "xcb;wayland"},  // also in a Wayland session, through XWayland
        {"", ":1", "xcb;wayland"},       // set but empty is no choice
        {"wayland", ":0", std::nullopt},  {"offscreen", nullptr, std::nullopt},
        {nullptr, nullptr, std::nullopt},  // no X display: Qt takes what is there
        {nullptr, "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChosenPlatform(c.userChoice, c.display), c.chosen)
            << (c.userChoice ? c.userChoice : "(unset)") << " / "
            << (c.display ? c.display : "(unset)");
    }
}

// The environment that Lookup answers from: set by each case.
std::map<std::string, std::string> environment;

const char* Lookup(const char* name) {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

TEST(DisplayPresence, OnlyASessionWithoutAnyDisplayOrChosenPlatformHasNone) {
    const struct {
        std::map<std::string, std::string> variables;
        bool none;
    } cases[] = {
        {{}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, true},
        {{{"XDG_SESSION_TYPE", "x11"}, {"TERM", "xterm"}}, true},
        {{{"DISPLAY", ":0"}}, false},
        {{{"DISPLAY", ":9987"}}, false},  // unreachable: for Qt to find out
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, false},
    };
    for (const auto& c : cases) {
        environment = c.variables;
        std::string shown;
        for (const auto& [name, value] : c.variables) shown += name + "=\"" + value + "\" ";
        EXPECT_EQ(NoDisplayAtAll(Lookup), c.none) << shown;
    }
}

}  // namespace
}  // namespace snmpcfg
