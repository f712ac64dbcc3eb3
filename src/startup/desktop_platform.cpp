#include "startup/desktop_platform.h"

#include <filesystem>
#include <system_error>

#include "dialog/view/config_window.h"
#include "dialog/view/message_boxes.h"
#include "startup/platform_choice.h"

namespace snmpcfg {

DesktopPlatform::DesktopPlatform(std::string programName) : programName_(std::move(programName)) {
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

std::string DesktopPlatform::ProgramPath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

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
    Application();
    ShowErrorBox(message);
}

}  // namespace snmpcfg
