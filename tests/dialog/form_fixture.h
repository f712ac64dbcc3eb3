#pragma once
// A form on a recording host and a clock that always reads the same moment.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/configuration.h"
#include "settings/device_settings.h"
#include "startup/startup_switches.h"
#include "support/fixed_clock.h"

namespace snmpcfg::test {

class RecordingHost : public FormHost {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void CloseDialog() override { ++closes; }

    std::vector<std::string> messages;
    int closes = 0;
};

class FormTest : public ::testing::Test {
protected:
    DeviceSettings settings;
    StartupSwitches switches;
    RecordingHost host;
    FixedClock clock;
    TConfigForm form{settings, switches, host, clock};
};

}  // namespace snmpcfg::test
