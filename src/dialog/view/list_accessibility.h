#pragma once
// How a screen reader hears the dialog's lists and combo boxes: by the
// caption of their label. Qt's own interface on Linux names a combo box by
// its current text and leaves the caption to a label linked as its buddy,
// and the dialog's labels are linked to nothing; so the lists carry the
// caption as their accessible name and this interface announces it.

class QComboBox;

namespace snmpcfg {

// Makes every combo box that has an accessible name announce it as its name,
// its current text as its value and its text. Safe to call more than once.
void InstallListAccessibility();

// Tells a screen reader whenever the current item of `list` changes, as a
// change of its text; the list must let its signals through for that.
void AnnounceCurrentItem(QComboBox* list);

}  // namespace snmpcfg
