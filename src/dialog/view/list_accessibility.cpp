#include "dialog/view/list_accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace snmpcfg {

namespace {

// A combo box as Qt shows it (its drop-down list and, when editable, its
// edit part as children), named by its accessible name where it has one.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        const bool named = !List()->accessibleName().isEmpty();
        if (kind == QAccessible::Value || (kind == QAccessible::Name && !named)) {
            return List()->currentText();  // the edit part's text when editable
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = List()->view()->isVisible();
        state.editable = List()->isEditable();
        return state;
    }

    int childCount() const override { return List()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(List()->view());
        if (index == 1 && List()->isEditable()) {
            return QAccessible::queryAccessibleInterface(List()->lineEdit());
        }
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child->object() == List()->view()) return 0;
        if (List()->isEditable() && child->object() == List()->lineEdit()) return 1;
        return -1;
    }

    // The edit part never holds the focus itself (the box is its proxy), but
    // it is where the typing goes.
    QAccessibleInterface* focusChild() const override {
        return List()->isEditable() ? child(1) : nullptr;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return;
        if (List()->view()->isVisible()) {
            List()->hidePopup();
        } else {
            List()->showPopup();
        }
    }

private:
    QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ListFactory(const QString& key, QObject* object) {
    auto* list = qobject_cast<QComboBox*>(object);
    if (list == nullptr || key != QLatin1String("QComboBox")) return nullptr;
    return new ListAccessible(list);
}

}  // namespace

void InstallListAccessibility() {
    // Factories installed last are asked first, before Qt's own.
    QAccessible::installFactory(&ListFactory);
}

}  // namespace snmpcfg
