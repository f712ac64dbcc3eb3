#pragma once
// How a screen reader hears the dialog's lists and combo boxes. A list is
// named by its current item, as toolkits name a drop-down list, or by its
// caption while it shows nothing, and its caption comes from its label; its
// current item is its value and its text, and the selected item of its
// drop-down list. Qt 6.4's bridge passes neither the value nor a selection
// to the bus, so the text carries it.

class QComboBox;

namespace snmpcfg {

// Makes every combo box show as above. Safe to call more than once.
void InstallListAccessibility();

// Keeps the current item of `list` selected in its drop-down list and tells
// a screen reader whenever it changes: as a new name, and as text put in
// whole and selected, which a screen reader speaks for the list that has the
// focus and leaves unsaid for the others. The list must let its signals
// through for that.
void AnnounceCurrentItem(QComboBox* list);

// Takes the action that the bus offers on each item of the drop-down list
// (Qt's "Toggle", which only selects the item there) as the user's pick of
// that item, as a click on it in the open list is: the list reports it as
// activated. A disabled list keeps its item. The drop-down list with its
// selection is made only for a screen reader: at once when accessibility is
// active, else when it becomes active or the list's items are asked for.
void PickItemsByTheirAction(QComboBox* list);

}  // namespace snmpcfg
