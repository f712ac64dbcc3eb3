#pragma once
// Whether the session has any display that the dialog could be shown on.

namespace snmpcfg {

// The environment's value of a name, or null: std::getenv, or a table in tests.
using EnvironmentLookup = const char* (*)(const char* name);

// True when there is no X display, no Wayland display and no Qt platform that
// the user chose (QT_QPA_PLATFORM): Qt could only end with a screenful about
// its plugins, one line of it advising to reinstall the program.
bool NoDisplayAtAll(EnvironmentLookup lookup);

}  // namespace snmpcfg
