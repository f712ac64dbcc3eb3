#pragma once
// Roles on the accessibility bus that Qt does not derive from a widget's
// class. A screen reader takes the outermost frame above the focus as the
// window and drops focus changes of a window that is not active: so the
// top-level window is the frame, the sunken panel that holds the controls a
// grouping (Qt would show a QFrame as a frame), and the plain container of
// the two status panels the status bar that the screen reader's status-bar
// command looks for. Such a widget is named by its accessible name alone (a
// window by its title) and labelled by nothing.

#include <QAccessible>

class QWidget;

namespace snmpcfg {

// Shows `widget` with `role` on the bus. Call it before the widget is first
// asked for its accessible interface, which is then kept for its lifetime.
void SetAccessibleRole(QWidget& widget, QAccessible::Role role);

}  // namespace snmpcfg
