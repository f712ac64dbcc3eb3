#pragma once
// The dialog window as the view tests open it: over settings, switches, a
// settings folder and a clock of their own.

#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "dialog/view/config_window.h"
#include "support/fake_clock.h"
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

    // The widget of that name in the open window; a missing one ends the test
    // run, since every later step would only fail on it.
    template <typename W = QWidget>
    W* Find(std::string_view name) const {
        W* widget = window_->findChild<W*>(QString::fromUtf8(name));
        if (widget == nullptr) qFatal("no widget %s", std::string(name).c_str());
        return widget;
    }

    // The file that OK writes for 10.1.2.3.
    std::filesystem::path SavedFile() const { return folder_.Path() / "10.1.2.3.cfg"; }

    TempFolder folder_;
    DeviceSettings settings_;
    StartupSwitches switches_;
    FakeClock clock_;
    std::unique_ptr<ConfigWindow> window_;
};

}  // namespace snmpcfg::test
