/*
 * Gives Qt's accessibility layer an interface for QLineEdit that reads the widget afresh on each
 * call and keeps no copy of the text. Once the factory is installed, Qt asks it for an interface
 * when assistive technology looks at a line edit. The text getters check the echo mode first, so a
 * box that hides its text yields only stars, a length or nothing. Changes to the text all end in
 * replaceText, which holds the checks and edits through the widget.
 */
#include "dialog/view/edit_accessibility.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace snmpcfg {

namespace {

class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    // The text interfaces are separate base classes, so each needs its own static_cast: a void
    // pointer carries no type by which the caller could adjust the address.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // A password box holding "abcd" gives "****" as its value; NoEcho leaves the value empty, so
    // not even the length shows here. An empty value, like the other kinds of text, is left to
    // QAccessibleWidget.
    QString text(QAccessible::Text kind) const override {
        QString value;
        if (kind == QAccessible::Value && Edit()->echoMode() == QLineEdit::Normal) {
            value = Edit()->text();
        } else if (kind == QAccessible::Value && Edit()->echoMode() != QLineEdit::NoEcho) {
            value = QString(Edit()->text().size(), QLatin1Char('*'));
        }
        return value.isEmpty() ? QAccessibleWidget::text(kind) : value;
    }

    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind == QAccessible::Value) {
            replaceText(0, characterCount(), text);
        } else {
            QAccessibleWidget::setText(kind, text);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Edit()->isReadOnly();
        state.editable = !Edit()->isReadOnly();
        state.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    // The text has no attributes: one run covers all of it.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // The end offset is exclusive: 1 and 3 on "161" give "61".
    QString text(int startOffset, int endOffset) const override {
        if (startOffset > endOffset || Hidden()) return {};
        return Edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }

    // The base class works from text() and characterCount(), which disagree for a hidden box
    // (empty text, real length), so such a box answers with offsets of -1 instead. An offset of -2
    // stands for the caret and is resolved first.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        if (Hidden()) return Nothing(startOffset, endOffset);
        return QAccessibleTextInterface::textBeforeOffset(AtCaret(offset), boundary, startOffset,
                                                          endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        if (Hidden()) return Nothing(startOffset, endOffset);
        return QAccessibleTextInterface::textAfterOffset(AtCaret(offset), boundary, startOffset,
                                                         endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        if (Hidden()) return Nothing(startOffset, endOffset);
        return QAccessibleTextInterface::textAtOffset(AtCaret(offset), boundary, startOffset,
                                                      endOffset);
    }

    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (index != 0 || !Edit()->hasSelectedText()) return;
        *startOffset = Edit()->selectionStart();
        *endOffset = Edit()->selectionEnd();
    }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override {
        if (index == 0) Edit()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override {
        // QLineEdit takes a start and a length, so offsets 2 and 5 become 2 and 3.
        if (index == 0) Edit()->setSelection(startOffset, endOffset - startOffset);
    }

    // Measured from the caret, whose place Qt knows with the text scrolled.
    QRect characterRect(int offset) const override {
        // The displayed text is measured, so a password box gets the widths of its mask
        // characters.
        const QString shown = Edit()->displayText();
        if (offset < 0 || offset >= shown.size()) return {};
        const QFontMetrics metrics(Edit()->font());
        const int caret = Edit()->cursorPosition();
        const QRect caretRect = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // With the caret at 3, offset 5 lies to the right by the width of characters 3 and 4, and
        // offset 1 to the left by that of characters 1 and 2.
        const int left = caretRect.center().x() +
                         (offset >= caret ? metrics.horizontalAdvance(shown.mid(caret, offset - caret))
                                          : -metrics.horizontalAdvance(shown.mid(offset, caret - offset)));
        const QRect place(left, caretRect.top(), metrics.horizontalAdvance(shown.at(offset)),
                          caretRect.height());
        return {Edit()->mapToGlobal(place.topLeft()), place.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The end is visited first so that the start is scrolled into view last and the caret
        // stays there.
        Edit()->setCursorPosition(endIndex);
        Edit()->setCursorPosition(startIndex);
    }

    // An edit from assistive technology is made as the user makes one: the
    // range is selected and the new text typed over it. It reaches the
    // dialog as a typed edit does, is filtered and refused or taken as typed
    // text is, and a box that takes no typing takes no such edit either.
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        // insert() is a program call that a read-only or disabled box does not stop by itself.
        if (!Edit()->isEnabled() || Edit()->isReadOnly()) return;
        if (startOffset < 0 || startOffset > endOffset || endOffset > characterCount()) return;
        // Equal offsets select nothing and only place the caret, which makes this a plain
        // insertion; with empty text, insert() just removes the selection.
        Edit()->setSelection(startOffset, endOffset - startOffset);
        Edit()->insert(text);
    }
    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, {});
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

private:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    bool Hidden() const { return Edit()->echoMode() != QLineEdit::Normal; }
    int AtCaret(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    static QString Nothing(int* startOffset, int* endOffset) {
        *startOffset = *endOffset = -1;
        return {};
    }
};

// A null result passes the object on to the next factory. Qt tries an object's class names from
// the most derived up, so a subclass is first asked for under its own name.
QAccessibleInterface* EditFactory(const QString& key, QObject* object) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit == nullptr || key != QLatin1String("QLineEdit")) return nullptr;
    return new EditAccessible(edit);
}

}  // namespace

// Qt keeps the interface it made for an object, so this has to run before a line edit is first
// queried.
void InstallEditAccessibility() {
    // Factories installed last are asked first, before Qt's own; one that is
    // installed already is not added again.
    QAccessible::installFactory(&EditFactory);
}

}  // namespace snmpcfg
