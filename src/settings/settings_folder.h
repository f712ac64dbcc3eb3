#pragma once
// Where the settings files are when no folder is given: beside the program,
// so that the dialog and the checker find the same files.

#include <string>
#include <string_view>

namespace snmpcfg {

// Relative to the program's own folder; the ".." stay in the text.
inline constexpr std::string_view kDefaultSettingsFolder = "../../Conf/Quelm/";

// The full path of the running program's own file; empty when it cannot be had.
std::string ProgramPath();

// The folder part of the program's path followed by kDefaultSettingsFolder.
std::string DefaultSettingsFolder(std::string_view programPath);

}  // namespace snmpcfg
