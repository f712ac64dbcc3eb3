#include "startup/program_entry.h"

#include <exception>

#include "dialog/config_layout.h"
#include "settings/record/settings_folder.h"
#include "startup/switch_parser.h"
#include "text/byte_text.h"

namespace snmpcfg {

namespace {

// The folder is worked out only when a file is to be loaded, and a folder
// given as blanks is kept: only an absent or empty "/S" takes the default.
void LoadFromSettingsFolder(ProgramPlatform& platform, StartupSwitches& switches,
                            DeviceSettings& settings) {
    if (switches.SettingsFolder.empty()) {
        switches.SettingsFolder = DefaultSettingsFolder(platform.ProgramPath());
    }
    // An address that cannot name a file in the folder reads as a missing file,
    // so that no command line steers a load to somewhere else.
    if (!AddressNamesSettingsFile(settings.AgentIP)) {
        settings = DeviceSettings{};
        return;
    }
    LoadDeviceSettings(settings, SettingsFilePath(switches.SettingsFolder, settings.AgentIP));
}

void StartUp(ProgramPlatform& platform, const std::vector<std::string>& arguments,
             StartupSwitches& switches, DeviceSettings& settings) {
    // A top-level window titled with the bare caption stops the start and is
    // brought forward. The dialog's own window carries " : <address>" after
    // the caption, so it never matches: an open dialog does not stop a
    // second start, which opens a window of its own.
    if (const auto window = platform.FindTopLevelWindow(std::string(layout::kWindowCaption))) {
        platform.BringToFront(*window);
        return;
    }
    switches.InitialIp.clear();
    switches.SettingsFolder.clear();
    ParseSwitches(switches, arguments);
    settings.AgentIP = switches.InitialIp;
    if (!Trim(settings.AgentIP).empty()) LoadFromSettingsFolder(platform, switches, settings);
    platform.RunDialog(settings, switches);
}

}  // namespace

int RunProgram(ProgramPlatform& platform, const std::vector<std::string>& arguments,
               StartupSwitches& switches, DeviceSettings& settings) {
    try {
        StartUp(platform, arguments, switches, settings);
    } catch (const std::exception& failure) {
        platform.ReportFailure(failure.what());
    }
    return 0;
}

}  // namespace snmpcfg
