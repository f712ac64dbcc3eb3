// snmpcfg: edits the SNMP settings of one device and writes its settings file.

#include <QtGlobal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog/startup_switches.h"
#include "process/process_guard.h"
#include "settings/record/device_settings.h"
#include "startup/command_line_wipe.h"
#include "startup/desktop_platform.h"
#include "startup/platform_choice.h"
#include "startup/program_entry.h"

namespace {

// The process-wide records: written at start-up, read by the dialog.
snmpcfg::StartupSwitches startupSwitches;
snmpcfg::DeviceSettings deviceSettings;

QtMessageHandler qtDefaultHandler = nullptr;

// Qt ends the process on a fatal error (no display to connect to, for one);
// the program's exit code is 0 whatever happens, so it ends that way here.
void EndQuietlyOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        qtDefaultHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(0);
}

// Qt's X11 platform calls exit(1) when the display goes away under the open
// window. A normal end has returned 0 from main by the time this runs; any
// other exit is turned into 0 here, after the streams have been flushed.
bool mainReturned = false;

void EndWithZero() {
    if (mainReturned) return;
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char* argv[]) {
    snmpcfg::GuardProcess();
    // The date and time stamps follow the user's locale.
    std::setlocale(LC_ALL, "");
    qtDefaultHandler = qInstallMessageHandler(EndQuietlyOnFatal);
    std::atexit(EndWithZero);
    int code = 0;
    {
        snmpcfg::DesktopPlatform platform(argc > 0 ? argv[0] : "snmpcfg");
        const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        // The dialog takes the communities from the copy above; the process
        // list shows the arguments themselves to every user.
        snmpcfg::WipeSecretArguments(argc, argv);
        if (snmpcfg::NoDisplayAtAll(
                [](const char* name) -> const char* { return std::getenv(name); })) {
            // Nothing to find, nothing to show: the exit code is 0 as always.
            std::fputs(
                "snmpcfg: no display to show the dialog on (DISPLAY and WAYLAND_DISPLAY are not "
                "set)\n",
                stderr);
        } else {
            code = snmpcfg::RunProgram(platform, arguments, startupSwitches, deviceSettings);
        }
    }
    mainReturned = true;
    return code;
}
