#pragma once
// The start-up sequence: the check for a window with the dialog's bare
// caption, switches, settings load, dialog, all inside one guard. The platform's pieces come in through
// ProgramPlatform so that the sequence runs the same under test.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/startup_switches.h"
#include "settings/record/device_settings.h"

namespace snmpcfg {

class ProgramPlatform {
public:
    virtual ~ProgramPlatform() = default;
    // A top-level window whose whole title equals `title`, if there is one.
    virtual std::optional<std::uint32_t> FindTopLevelWindow(const std::string& title) = 0;
    // Brings the window forward; whether that works is not looked at.
    virtual void BringToFront(std::uint32_t window) = 0;
    // The full path of the program's own file.
    virtual std::string ProgramPath() = 0;
    // Starts the application object, creates and shows the dialog and runs
    // the event loop until the dialog closes.
    virtual void RunDialog(DeviceSettings& settings, const StartupSwitches& switches) = 0;
    // The standard error box.
    virtual void ReportFailure(const std::string& message) = 0;
};

// Runs the whole program on the arguments after the program's name and
// returns its exit code, which is always 0.
int RunProgram(ProgramPlatform& platform, const std::vector<std::string>& arguments,
               StartupSwitches& switches, DeviceSettings& settings);

}  // namespace snmpcfg
