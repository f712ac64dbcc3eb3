#include "dialog/view/version_group.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <algorithm>

#include "dialog/view/accessible_role.h"

namespace snmpcfg {

namespace {

// A choice as Qt shows a radio button, labelled by the group that holds it
// rather than by the holder in between.
class ChoiceAccessible : public QAccessibleWidget {
public:
    explicit ChoiceAccessible(QRadioButton* choice) : QAccessibleWidget(choice, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return QString(Choice()->text()).remove(QLatin1Char('&'));
        }
        if (kind == QAccessible::Accelerator) {
            return QKeySequence::mnemonic(Choice()->text()).toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Choice()->isChecked();
        state.pressed = Choice()->isDown();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == toggleAction() && widget()->isEnabled()) Choice()->click();
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label) {
            if (auto* group = qobject_cast<VersionGroup*>(widget()->parentWidget()->parentWidget())) {
                found.append({QAccessible::queryAccessibleInterface(group), QAccessible::Label});
            }
        }
        return found;
    }

private:
    QRadioButton* Choice() const { return static_cast<QRadioButton*>(widget()); }
};

QAccessibleInterface* ChoiceFactory(const QString& key, QObject* object) {
    auto* choice = qobject_cast<QRadioButton*>(object);
    if (choice == nullptr || key != QLatin1String("QRadioButton") || choice->parentWidget() == nullptr ||
        qobject_cast<VersionGroup*>(choice->parentWidget()->parentWidget()) == nullptr) {
        return nullptr;
    }
    return new ChoiceAccessible(choice);
}

}  // namespace

VersionGroup::VersionGroup(const QString& title, const QString& caption, QWidget* parent)
    : QGroupBox(title, parent), holder_(new QWidget(this)) {
    QAccessible::installFactory(&ChoiceFactory);  // added once, however many groups
    SetAccessibleRole(*holder_, QAccessible::Client);
    holder_->setAccessibleName(caption);
}

void VersionGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    holder_->setGeometry(rect());
}

QRadioButton* VersionGroup::AddChoice(const QString& caption, const QRect& place) {
    auto* choice = new QRadioButton(caption, holder_);
    choice->setGeometry(place);
    const int index = static_cast<int>(choices_.size());
    connect(choice, &QAbstractButton::clicked, this, [this, index] {
        if (OnUserSelect) OnUserSelect(index);
    });
    choice->installEventFilter(this);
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

bool VersionGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Shortcut) return ChoiceMnemonic(watched, *event);
    // With a choice selected, Qt's arrow keys move to the next choice and
    // select it. With none selected they would only move the focus; here the
    // choice they move to is selected just the same.
    if (event->type() != QEvent::KeyPress) return false;
    const auto choice = std::ranges::find(choices_, watched);
    if (choice == choices_.end() || std::ranges::any_of(choices_, &QRadioButton::isChecked))
        return false;
    int step = 0;
    switch (static_cast<const QKeyEvent*>(event)->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: step = 1; break;
        case Qt::Key_Left:
        case Qt::Key_Up: step = -1; break;
        default: return false;
    }
    const auto target = (choice - choices_.begin()) + step;
    if (target < 0 || target >= std::ssize(choices_)) return true;  // no choice that way
    QRadioButton* next = choices_[static_cast<std::size_t>(target)];
    next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    next->click();
    return true;
}

}  // namespace snmpcfg

namespace snmpcfg {

bool VersionGroup::ChoiceMnemonic(QObject* watched, const QEvent& event) {
    // Qt focuses the choice and clicks it a moment later, so a screen reader
    // would tell the choice that takes the focus as not selected. The choice
    // is selected first and then focused. An ambiguous mnemonic only focuses,
    // as Qt has it.
    const auto choice = std::ranges::find(choices_, watched);
    if (choice == choices_.end() || static_cast<const QShortcutEvent&>(event).isAmbiguous())
        return false;
    (*choice)->click();
    (*choice)->setFocus(Qt::ShortcutFocusReason);
    return true;
}

}  // namespace snmpcfg
