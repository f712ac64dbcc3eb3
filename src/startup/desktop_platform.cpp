/*
 * Connects the start-up sequence to X11 and Qt. The window search opens a display connection of
 * its own, which is kept only after a match, so that BringToFront can go on with what the search
 * learned. Qt's application object is made on first use, by the dialog or the error box.
 */
#include "startup/desktop_platform.h"

#include "dialog/view/config_window.h"
#include "dialog/view/message_boxes.h"
#include "settings/record/settings_folder.h"
#include "startup/platform_choice.h"

namespace snmpcfg {

DesktopPlatform::DesktopPlatform(std::string programName) : programName_(std::move(programName)) {
    // QApplication keeps using the argument array, so this pointer into programName_ requires that
    // string to stay unchanged while application_ lives.
    qtArgv_[0] = programName_.data();
}

DesktopPlatform::~DesktopPlatform() = default;

std::optional<std::uint32_t> DesktopPlatform::FindTopLevelWindow(const std::string& title) {
    windows_.emplace();
    const auto window = windows_->FindTopLevelWindow(title);
    if (!window) windows_.reset();  // the display is not needed any more
    return window;
}

void DesktopPlatform::BringToFront(std::uint32_t window) {
    if (!windows_) windows_.emplace();
    windows_->BringToFront(window);
    windows_.reset();
}

std::string DesktopPlatform::ProgramPath() { return snmpcfg::ProgramPath(); }

QApplication& DesktopPlatform::Application() {
    if (!application_) {
        ChoosePlatform();
        application_ = std::make_unique<QApplication>(qtArgc_, qtArgv_);
    }
    return *application_;
}

void DesktopPlatform::RunDialog(DeviceSettings& settings, const StartupSwitches& switches) {
    QApplication& application = Application();
    ConfigWindow window(settings, switches);
    window.show();
    application.exec();
}

void DesktopPlatform::ReportFailure(const std::string& message) {
    // A failure may come before the dialog has made the application object, which a message box
    // needs.
    Application();
    ShowErrorBox(message);
}

}  // namespace snmpcfg
