#include "dialog/view/list_accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QItemSelectionModel>

namespace snmpcfg {

namespace {

QAbstractItemView* ItemView(QComboBox* list);

// A combo box as Qt shows it (its drop-down list and, when editable, its
// edit part as children). Its current item, or the text of its edit part,
// is its name, its value and its text; the text of a list that only picks is
// one selection as a whole, as the item is one choice.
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
    int selectionCount() const override { return WholeSelected() ? 1 : 0; }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = WholeSelected() ? characterCount() : 0;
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

    // With no item and no text, the list is named by its caption.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Shown();
        if (kind == QAccessible::Name && !Shown().isEmpty()) return Shown();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = ItemView(List())->isVisible();
        state.editable = List()->isEditable();
        return state;
    }

    int childCount() const override { return List()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(ItemView(List()));
        if (index == 1 && List()->isEditable()) {
            return QAccessible::queryAccessibleInterface(List()->lineEdit());
        }
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child->object() == ItemView(List())) return 0;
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
        if (ItemView(List())->isVisible()) {
            List()->hidePopup();
        } else {
            List()->showPopup();
        }
    }

private:
    QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
    QString Shown() const { return List()->currentText(); }  // the edit part's text when editable
    bool WholeSelected() const { return !List()->isEditable() && !Shown().isEmpty(); }
};

QAccessibleInterface* ListFactory(const QString& key, QObject* object) {
    auto* list = qobject_cast<QComboBox*>(object);
    if (list == nullptr || key != QLatin1String("QComboBox")) return nullptr;
    return new ListAccessible(list);
}

// Selected, not made current: a current item of the hidden drop-down list
// would be told as taking the focus.
void SelectCurrentItem(QComboBox* list) {
    list->view()->selectionModel()->select(
        list->model()->index(list->currentIndex(), list->modelColumn()),
        QItemSelectionModel::ClearAndSelect);
}

// The dialog selects the list's current item; in the open list the keys
// and the pointer make an item current as they select it. An item's action
// on the bus only selects it.
void TakeItemAction(QComboBox* list, const QItemSelection& selected) {
    if (selected.indexes().isEmpty()) return;
    const int row = selected.indexes().front().row();
    const QAbstractItemView* open = list->view()->isVisible() ? list->view() : nullptr;
    if (row == list->currentIndex() || (open && row == open->currentIndex().row())) return;
    if (list->isEnabled()) {
        list->hidePopup();
        emit list->activated(row);
    }
    SelectCurrentItem(list);  // the item that the dialog took, if it took one
}

// Qt makes a list's drop-down list, a window of its own, when it is first
// asked for. Only a screen reader needs it before the list is opened, so it
// is made ready for one when one is there or asks for it, not at start-up.
constexpr const char* kItemsReady = "snmpcfgItemsReady";

bool ItemsReady(const QComboBox* list) { return list->property(kItemsReady).toBool(); }

QAbstractItemView* ItemView(QComboBox* list) {
    if (!ItemsReady(list)) {
        list->setProperty(kItemsReady, true);
        // A list that only picks keeps its current item selected there.
        if (!list->isEditable()) SelectCurrentItem(list);
        QObject::connect(
            list->view()->selectionModel(), &QItemSelectionModel::selectionChanged, list,
            [list](const QItemSelection& selected) { TakeItemAction(list, selected); });
    }
    return list->view();
}

}  // namespace

void AnnounceCurrentItem(QComboBox* list) {
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [list] {
        if (ItemsReady(list)) SelectCurrentItem(list);  // else when they are made ready
        if (!QAccessible::isActive()) return;
        QAccessibleEvent named(list, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        // Put in whole, with no removal before it: a removal of the selected
        // text would be heard as the selection being deleted.
        QAccessibleTextInsertEvent put(list, 0, list->currentText());
        QAccessible::updateAccessibility(&put);
    });
}

// A screen reader that comes up after the window is shown gets the items
// made ready when it first asks for them: a drop-down list made for it
// unasked meanwhile, a window of its own, has Orca drop the window's title.
void PickItemsByTheirAction(QComboBox* list) {
    if (QAccessible::isActive()) ItemView(list);
}

void InstallListAccessibility() {
    // Factories installed last are asked first, before Qt's own.
    QAccessible::installFactory(&ListFactory);
}

}  // namespace snmpcfg
