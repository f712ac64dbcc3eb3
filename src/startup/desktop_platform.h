#pragma once
// The program's real surroundings: the X11 window search, /proc for the
// program's path, and Qt for the application object, dialog and error box.

#include <QApplication>
#include <memory>
#include <optional>
#include <string>

#include "startup/program_entry.h"
#include "startup/window_search.h"

namespace snmpcfg {

class DesktopPlatform : public ProgramPlatform {
public:
    // `programName` is the only argument that Qt gets to see, so that no
    // user argument is taken for one of its options.
    explicit DesktopPlatform(std::string programName);
    ~DesktopPlatform() override;

    std::optional<std::uint32_t> FindTopLevelWindow(const std::string& title) override;
    void BringToFront(std::uint32_t window) override;
    std::string ProgramPath() override;
    void RunDialog(DeviceSettings& settings, const StartupSwitches& switches) override;
    void ReportFailure(const std::string& message) override;

private:
    QApplication& Application();

    std::optional<X11WindowSearch> windows_;
    std::string programName_;
    int qtArgc_ = 1;
    char* qtArgv_[2] = {nullptr, nullptr};
    // Outlives the dialog, so that a failure of the dialog can still be shown.
    std::unique_ptr<QApplication> application_;
};

}  // namespace snmpcfg
