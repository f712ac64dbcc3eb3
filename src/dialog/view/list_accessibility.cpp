#include "dialog/view/list_accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

namespace snmpcfg {

namespace {

// A combo box as Qt shows it (its drop-down list and, when editable, its
// edit part as children), named by its accessible name where it has one.
// Its current item, or the text of its edit part, is its text: Qt's bridge
// passes neither the value nor the selected item of a list to the bus.
class ListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text is read, never selected or edited through the list itself.
    QString text(int startOffset, int endOffset) const override {
        return Shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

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
    QString Shown() const { return List()->currentText(); }
};

QAccessibleInterface* ListFactory(const QString& key, QObject* object) {
    auto* list = qobject_cast<QComboBox*>(object);
    if (list == nullptr || key != QLatin1String("QComboBox")) return nullptr;
    return new ListAccessible(list);
}

}  // namespace

void AnnounceCurrentItem(QComboBox* list) {
    auto shown = std::make_shared<QString>(list->currentText());
    QObject::connect(list, &QComboBox::currentTextChanged, list, [list, shown](const QString& now) {
        if (QAccessible::isActive()) {
            QAccessibleTextUpdateEvent change(list, 0, *shown, now);
            QAccessible::updateAccessibility(&change);
        }
        *shown = now;
    });
}

void InstallListAccessibility() {
    // Factories installed last are asked first, before Qt's own.
    QAccessible::installFactory(&ListFactory);
}

}  // namespace snmpcfg
