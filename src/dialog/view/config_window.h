#pragma once
// The Qt window that shows TConfigForm: builds the widgets from the layout,
// forwards the user's actions to the model and re-reads the model after each.

#include <QWidget>
#include <memory>

#include "dialog/configuration.h"

namespace snmpcfg {

class ConfigWindow : public QWidget, private FormHost {
public:
    // Builds the form and its widgets and runs FormCreate (a failed fill shows
    // its message box before the window is shown). Call show() afterwards.
    ConfigWindow(DeviceSettings& settings, const StartupSwitches& switches,
                 const Clock& clock = SystemClock());
    ~ConfigWindow() override;

    TConfigForm& Form();

private:
    void ShowMessage(const std::string& text) override;
    void CloseDialog() override;

    struct Widgets;
    std::unique_ptr<Widgets> widgets_;
    std::unique_ptr<TConfigForm> form_;
};

}  // namespace snmpcfg
