#pragma once
// A form on a recording host and a clock that always reads the same moment.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/configuration.h"
#include "dialog/startup_switches.h"
#include "settings/record/device_settings.h"
#include "support/fake_clock.h"

namespace snmpcfg::test {

class RecordingHost : public FormHost {
public:
    void ShowMessage(const std::string& text, const std::string& reason) override {
        messages.push_back(text);
        reasons.push_back(reason);
    }
    void CloseDialog() override { ++closes; }

    std::vector<std::string> messages;
    std::vector<std::string> reasons;  // the line beneath each message; "" for none
    int closes = 0;
};

class FormTest : public ::testing::Test {
protected:
    DeviceSettings settings;
    StartupSwitches switches;
    RecordingHost host;
    FakeClock clock;
    TConfigForm form{settings, switches, host, clock};
};

}  // namespace snmpcfg::test
