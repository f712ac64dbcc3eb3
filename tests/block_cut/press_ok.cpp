// The dialog opened on a device's file, without any window, its port box set
// and OK pressed: the form and the real store as the dialog program runs
// them, in a process of its own, so that a test can cut the power of the
// disk under the save and then judge the file. The stamps are pinned, so
// that each save of the same port writes the same bytes.
//
//   press_ok FOLDER ADDRESS PORT
//
// Prints "closed" when OK closed the window; else each message and its
// reason, one a line, and exits with 1.

#include <cstdio>
#include <string>

#include "dialog/configuration.h"
#include "dialog/startup_switches.h"
#include "support/fake_clock.h"
#include "support/form_fixture.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER ADDRESS PORT\n", argv[0]);
        return 2;
    }
    snmpcfg::DeviceSettings settings;
    snmpcfg::StartupSwitches switches;
    switches.InitialIp = argv[2];
    switches.SettingsFolder = std::string(argv[1]) + "/";
    snmpcfg::test::RecordingHost host;
    snmpcfg::test::FakeClock clock;
    snmpcfg::TConfigForm form(settings, switches, host, clock);
    form.FormCreate(form);
    form.ED_Port.SetText(argv[3]);
    form.BitBtn1Click(form);
    if (host.closes == 1) {
        std::puts("closed");
        return 0;
    }
    for (std::size_t i = 0; i < host.messages.size(); ++i)
        std::printf("%s: %s\n", host.messages[i].c_str(), host.reasons[i].c_str());
    return 1;
}
