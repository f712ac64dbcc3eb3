#pragma once
// The Qt window that shows TConfigForm: builds the widgets from the layout,
// forwards the user's actions to the model and re-reads the model after each.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dialog/configuration.h"

class QLineEdit;

namespace snmpcfg {

struct LayoutWidgets;
class Announcer;
class ScreenReaderKeys;

class ConfigWindow : public QWidget, private FormHost {
    Q_OBJECT

public:
    // Builds the form and its widgets and runs FormCreate (a failed fill shows
    // its message box before the window is shown). Call show() afterwards.
    ConfigWindow(DeviceSettings& settings, const StartupSwitches& switches,
                 const Clock& clock = SystemClock());
    ~ConfigWindow() override;

    TConfigForm& Form();

    // Re-reads the whole model into the widgets. Every user action does this
    // itself; a caller that changes the model from outside calls it.
    void SyncFromModel();

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ShowMessage(const std::string& text, const std::string& reason) override;
    void CloseDialog() override;

    // An edit box of the model with the widget that shows it.
    struct EditView {
        QLineEdit* widget;
        EditBox TConfigForm::*box;
        std::uint64_t caretMoves;
        qsizetype editFrom;  // selection start, or the caret without a selection
        int refusalPanel;    // the status panel that tells why an edit was refused
    };

    void ConnectEdits();
    void ConnectLists();
    void ConnectButtons();
    void ConnectKeys();
    void UserEdited(const EditView& view, const QString& now);
    void TellRefusal(const EditView& view, bool refused);
    void SyncEdit(EditView& view);
    void SyncLists();
    void SyncUserName();
    void PressEnter();
    void FocusTabStop(int stop, Qt::FocusReason reason);
    int TabStopOf(QWidget* widget) const;
    std::vector<bool> TabStopsEnabled() const;
    void SetInitialFocus();
    void Center();
    // Runs a handler of the form, shows a std::exception that escapes it in
    // the standard error box, then shows the model and closes the window
    // when the handler asked for it.
    void Run(const std::function<void()>& handler);

    std::unique_ptr<LayoutWidgets> widgets_;
    std::unique_ptr<TConfigForm> form_;
    std::unique_ptr<Announcer> announcer_;
    std::unique_ptr<ScreenReaderKeys> readerKeys_;
    std::vector<EditView> edits_;
    int running_ = 0;
    bool closeAsked_ = false;
    bool centredInFrame_ = false;
};

}  // namespace snmpcfg
