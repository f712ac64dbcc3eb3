#include "startup/window_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace snmpcfg {
namespace {

// Sets DISPLAY for one test and puts the old value back afterwards.
class DisplaySetting {
public:
    explicit DisplaySetting(const char* value) {
        if (const char* old = std::getenv("DISPLAY")) old_ = old;
        if (value != nullptr)
            setenv("DISPLAY", value, 1);
        else
            unsetenv("DISPLAY");
    }
    ~DisplaySetting() {
        if (old_)
            setenv("DISPLAY", old_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> old_;
};

// Without a display start-up goes on as though no window had the title.
TEST(X11WindowSearch, FindsNothingWithoutDisplay) {
    for (const char* display : {static_cast<const char*>(nullptr), "", ":9987"}) {
        DisplaySetting setting(display);
        X11WindowSearch search;
        EXPECT_EQ(search.FindTopLevelWindow("Device SNMP Configuration"), std::nullopt)
            << (display ? display : "(unset)");
        search.BringToFront(1);  // must be harmless
    }
}

}  // namespace
}  // namespace snmpcfg
