#include "dialog/view/version_group.h"

#include <QEvent>

namespace snmpcfg {

VersionGroup::VersionGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

QRadioButton* VersionGroup::AddChoice(const QString& caption, const QRect& place) {
    auto* choice = new QRadioButton(caption, this);
    choice->setGeometry(place);
    const int index = static_cast<int>(choices_.size());
    connect(choice, &QAbstractButton::clicked, this, [this, index] {
        if (OnUserSelect) OnUserSelect(index);
    });
    choices_.push_back(choice);
    return choice;
}

void VersionGroup::ShowSelected(int index) {
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        QRadioButton* choice = choices_[i];
        const bool selected = static_cast<int>(i) == index;
        if (choice->isChecked() == selected) continue;
        // A choice of an exclusive row cannot be cleared directly.
        choice->setAutoExclusive(false);
        choice->setChecked(selected);
        choice->setAutoExclusive(true);
    }
}

QRadioButton* VersionGroup::FocusChoice() const {
    for (QRadioButton* choice : choices_) {
        if (choice->isChecked()) return choice;
    }
    return choices_.empty() ? nullptr : choices_.front();
}

bool VersionGroup::event(QEvent* event) {
    // The title's mnemonic: QGroupBox would pick the last focused choice.
    if (event->type() == QEvent::Shortcut) {
        if (QRadioButton* choice = FocusChoice()) choice->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QGroupBox::event(event);
}

}  // namespace snmpcfg
