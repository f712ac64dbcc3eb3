// The user's actions on the widgets, each handed to the model through its own
// entry point. Only signals that the user raises are taken (textEdited,
// activated, clicked), so that showing the model never comes back as input.

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "dialog/view/announcer.h"
#include "dialog/view/config_window.h"
#include "dialog/view/form_bindings.h"
#include "dialog/view/layout_widgets.h"
#include "dialog/view/screen_reader_keys.h"
#include "dialog/view/view_text.h"

namespace snmpcfg {

namespace {

// Alt with a character that no shortcut took: the mnemonic of a label, or of
// nothing. It reaches the focused control only when no shortcut matched, and
// there it would type the character into a box or pick an item of a list by
// its initial; a mnemonic that does nothing must change nothing. Ctrl+Alt is
// left alone, since some keyboards type characters with it.
bool IsUnclaimedMnemonic(const QKeyEvent& press) {
    const Qt::KeyboardModifiers modifiers = press.modifiers() & ~Qt::KeypadModifier;
    return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) &&
           !press.text().isEmpty() && press.text().front().isPrint();
}

}  // namespace

void ConfigWindow::ConnectEdits() {
    for (const EditBinding& binding : kEditBindings) {
        auto* widget = widgets_->Get<QLineEdit>(binding.name);
        const std::size_t index = edits_.size();
        edits_.push_back(
            {widget, binding.box, ((*form_).*binding.box).CaretMoves(), 0, binding.refusalPanel});
        // Qt reports the edit before the caret and selection that follow it,
        // so this holds where they stood before the edit when it is reported.
        const auto remember = [this, index] {
            const QLineEdit& edit = *edits_[index].widget;
            edits_[index].editFrom =
                edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
        };
        connect(widget, &QLineEdit::cursorPositionChanged, this, remember);
        connect(widget, &QLineEdit::selectionChanged, this, remember);
        connect(widget, &QLineEdit::textEdited, this,
                [this, index](const QString& now) { UserEdited(edits_[index], now); });
    }
    auto* userName = widgets_->Get<QComboBox>(names::CB_UserName);
    connect(userName->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& now) {
        ComboBox& box = form_->CB_UserName;
        Run([&box, &now] { box.UserEdit(ToBytes(now, FormOf(box.Text()))); });
    });
    connect(userName, &QComboBox::activated, this,
            [this](int index) { Run([this, index] { form_->CB_UserName.UserPick(index); }); });
}

void ConfigWindow::UserEdited(const EditView& view, const QString& now) {
    EditBox& box = (*form_).*view.box;
    const ByteForm form = FormOf(box.Text());
    const std::size_t start = EditStart(ToQString(box.Text()), now, view.editFrom, form);
    const std::size_t caret = ByteOffset(now, view.widget->cursorPosition(), form);
    Run([&box, &now, form, start, caret] { box.UserEdit(ToBytes(now, form), start, caret); });
    TellRefusal(view, box.Text() != ToBytes(now, form));
}

// A status panel's change is not spoken while the box has the focus, so the
// reason for a refused key is also announced, at every refusal, also when it
// is the same as the last one.
void ConfigWindow::TellRefusal(const EditView& view, bool refused) {
    if (!refused || view.refusalPanel < 0) return;
    const auto panel = static_cast<std::size_t>(view.refusalPanel);
    const std::string& reason = form_->StatusBar1.Panels.at(panel).Text;
    if (!reason.empty()) announcer_->Announce(ToQString(reason));
}

void ConfigWindow::ConnectLists() {
    for (const ListBinding& binding : kListBindings) {
        DropDownList TConfigForm::*member = binding.list;
        connect(widgets_->Get<QComboBox>(binding.name), &QComboBox::activated, this,
                [this, member](int index) {
                    Run([this, member, index] { ((*form_).*member).UserPick(index); });
                });
    }
    widgets_->version->OnUserSelect = [this](int index) {
        Run([this, index] { form_->RG_SNMPProtoclVersion.UserSelect(index); });
    };
}

void ConfigWindow::ConnectButtons() {
    connect(widgets_->Get<QPushButton>(names::BitBtn1), &QPushButton::clicked, this,
            [this] { Run([this] { form_->BitBtn1Click(*form_); }); });
    connect(widgets_->Get<QPushButton>(names::BitBtn2), &QPushButton::clicked, this,
            [this] { Run([this] { form_->BT_ExitClick(*form_); }); });
}

void ConfigWindow::ConnectKeys() {
    // Enter and Esc are taken before the focused control sees them. An open
    // drop-down list is a window of its own, so it keeps them for itself.
    readerKeys_ = std::make_unique<ScreenReaderKeys>();
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool ConfigWindow::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over a list that does not have the focus picks nothing: a
    // pick runs the rules, and the person was only scrolling past.
    if (event->type() == QEvent::Wheel) {
        const auto* list = qobject_cast<const QComboBox*>(watched);
        return list != nullptr && !list->hasFocus();
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* press = static_cast<const QKeyEvent*>(event);
    if (IsUnclaimedMnemonic(*press)) return true;
    if ((press->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (press->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With a screen reader's modifier key held it is the screen
            // reader's command, which reaches the window when the screen
            // reader answers late; it must not save and close the dialog.
            if (!readerKeys_->PressedWithModifier(*press)) PressEnter();
            return true;
        case Qt::Key_Escape: widgets_->Get<QPushButton>(names::BitBtn2)->click(); return true;
        default: return false;
    }
}

void ConfigWindow::PressEnter() {
    auto* cancel = widgets_->Get<QPushButton>(names::BitBtn2);
    (focusWidget() == cancel ? cancel : widgets_->Get<QPushButton>(names::BitBtn1))->click();
}

}  // namespace snmpcfg
