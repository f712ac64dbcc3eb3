// Showing the model: after every action the whole model is read again,
// because a handler may have changed any control, not only the one acted on.

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "dialog/view/config_window.h"
#include "dialog/view/form_bindings.h"
#include "dialog/view/layout_widgets.h"
#include "dialog/view/view_text.h"

namespace snmpcfg {

void ConfigWindow::SyncFromModel() {
    for (EditView& view : edits_) SyncEdit(view);
    SyncLists();
    SyncUserName();
    widgets_->version->ShowSelected(form_->RG_SNMPProtoclVersion.ItemIndex());
    for (std::size_t i = 0; i < widgets_->panels.size(); ++i) {
        widgets_->panels[i]->setText(ToQString(form_->StatusBar1.Panels[i].Text));
    }
    setWindowTitle(ToQString(form_->Caption()));
}

void ConfigWindow::SyncEdit(EditView& view) {
    const EditBox& box = (*form_).*view.box;
    const QString text = ToQString(box.Text());
    if (view.widget->text() != text) view.widget->setText(text);
    if (box.CaretMoves() != view.caretMoves) {
        view.caretMoves = box.CaretMoves();
        view.widget->setCursorPosition(static_cast<int>(CharPosition(box.Text(), box.SelStart())));
    }
    view.widget->setEnabled(box.Enabled());
}

void ConfigWindow::SyncLists() {
    for (const ListBinding& binding : kListBindings) {
        const DropDownList& list = (*form_).*binding.list;
        // Signals pass, so that a screen reader hears of the new item; the
        // user's picks come in through activated, which this does not raise.
        auto* widget = widgets_->Get<QComboBox>(binding.name);
        if (widget->currentIndex() != list.ItemIndex()) widget->setCurrentIndex(list.ItemIndex());
        widget->setEnabled(list.Enabled());
    }
}

void ConfigWindow::SyncUserName() {
    const ComboBox& box = form_->CB_UserName;
    auto* widget = widgets_->Get<QComboBox>(names::CB_UserName);
    const QSignalBlocker quiet(widget);
    QStringList items;
    for (const std::string& item : box.Items()) items << ToQString(item);
    bool same = widget->count() == items.size();
    for (int i = 0; same && i < widget->count(); ++i) same = widget->itemText(i) == items[i];
    if (!same) {
        widget->clear();
        widget->addItems(items);
    }
    // Changing the index rewrites the edit part and with it the box's own
    // undo history. Typing away from the selected item leaves Qt's index
    // where it was while the model drops its own; the text shown is already
    // right then, so the index is left alone.
    QLineEdit* edit = widget->lineEdit();
    const QString before = edit->text();
    const int caret = edit->cursorPosition();
    const QString text = ToQString(box.Text());
    const bool typedAway = box.ItemIndex() < 0 && before == text;
    if (widget->currentIndex() != box.ItemIndex() && !typedAway)
        widget->setCurrentIndex(box.ItemIndex());
    if (edit->text() != text) edit->setText(text);
    if (text == before && edit->cursorPosition() != caret) edit->setCursorPosition(caret);
    widget->setEnabled(box.Enabled());
}

}  // namespace snmpcfg
