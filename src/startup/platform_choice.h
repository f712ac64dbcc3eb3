#pragma once
// Which of Qt's platforms the dialog runs on. The search for a window with the
// dialog's bare caption, the centring and the bring-to-front work through X11;
// on Qt's native Wayland platform a window can neither place itself nor be
// found by that search.

#include <optional>
#include <string>

namespace snmpcfg {

// The platform to ask Qt for, given the user's own choice (QT_QPA_PLATFORM)
// and the X display (DISPLAY), either of them null when unset: X11 when a
// display is named and the user chose nothing, also in a Wayland session
// (through XWayland), with Wayland behind it for a display that cannot be
// opened. Nothing, so that Qt takes what is there, otherwise.
std::optional<std::string> ChosenPlatform(const char* userChoice, const char* display);

// Applies ChosenPlatform to this process's environment, before Qt starts.
void ChoosePlatform();

// The environment's value of a name, or null: std::getenv, or a table in tests.
using EnvironmentLookup = const char* (*)(const char* name);

// True when there is no X display, no Wayland display and no Qt platform that
// the user chose (QT_QPA_PLATFORM): Qt could only end with a screenful about
// its plugins, one line of it advising to reinstall the program.
bool NoDisplayAtAll(EnvironmentLookup lookup);

}  // namespace snmpcfg
