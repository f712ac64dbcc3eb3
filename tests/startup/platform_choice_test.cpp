#include "startup/platform_choice.h"

#include <gtest/gtest.h>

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
        {"", ":1", "xcb;wayland"},      // set but empty is no choice
        {"wayland", ":0", std::nullopt},
        {"offscreen", nullptr, std::nullopt},
        {nullptr, nullptr, std::nullopt},  // no X display: Qt takes what is there
        {nullptr, "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChosenPlatform(c.userChoice, c.display), c.chosen)
            << (c.userChoice ? c.userChoice : "(unset)") << " / " << (c.display ? c.display : "(unset)");
    }
}

}  // namespace
}  // namespace snmpcfg
