#pragma once
// The dialog window as the view tests open it: over settings, switches, a
// settings folder and a clock of their own.

#include <QTest>
#include <filesystem>
#include <memory>

#include "dialog/view/config_window.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"

namespace snmpcfg::test {

class WindowFixture : public QObject {
protected:
    // Opens the dialog as start-up would: from stored settings when they
    // hold an address, else from the command line's address, 10.1.2.3.
    void Open(const DeviceSettings& stored = {}) {
        settings_ = stored;
        switches_ = {};
        switches_.InitialIp = "10.1.2.3";
        switches_.WriteCommunity = "private";
        switches_.SettingsFolder = folder_.Path().string() + "/";
        window_ = std::make_unique<ConfigWindow>(settings_, switches_, clock_);
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    // The file that OK writes for 10.1.2.3.
    std::filesystem::path SavedFile() const { return folder_.Path() / "10.1.2.3.cfg"; }

    TempFolder folder_;
    DeviceSettings settings_;
    StartupSwitches switches_;
    FixedClock clock_;
    std::unique_ptr<ConfigWindow> window_;
};

}  // namespace snmpcfg::test
