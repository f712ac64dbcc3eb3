#pragma once
// How a screen reader reads the dialog's edit boxes. Qt 6.4 tells each
// character of a line edit as a run of text attributes of its own, with no
// length; a screen reader that joins the runs into the line it speaks then
// stops one character short ("16" for "161"). Here a box's whole text is
// one run with no attributes, and the rest is as Qt has it: a box that hides
// its text (a password box) gives none of it, only its length. Text put in
// through the interface is typed in as the user types it, so that it takes
// the same way into the dialog; a box that takes no typing refuses it.

namespace snmpcfg {

// Makes every line edit show as above. Safe to call more than once.
void InstallEditAccessibility();

}  // namespace snmpcfg
