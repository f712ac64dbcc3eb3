#pragma once
// How a screen reader finds the status bar. Its two panels stand in a plain
// container, which Qt's bridge shows as an anonymous filler; the container
// of the layout's status bar carries the status-bar role instead, so that a
// screen reader's status-bar command finds the panels.

namespace snmpcfg {

// Gives the widget named `objectName` the status-bar role. Safe to call
// more than once.
void InstallStatusBarAccessibility(const char* objectName);

}  // namespace snmpcfg
