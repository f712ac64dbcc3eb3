#pragma once
// Where the settings files are when no folder is given: the folder chosen when
// the programs were built, beside them unless absolute, so that the dialog and
// the checker find the same files.

#include <string>
#include <string_view>

#include "settings/record/default_folder.h"

namespace snmpcfg {

// The full path of the running program's own file; empty when it cannot be had.
std::string ProgramPath();

// The default folder as the program at programPath uses it: a relative
// folder follows the folder part of that path, an absolute one stands alone.
std::string DefaultSettingsFolder(std::string_view programPath,
                                  std::string_view folder = kDefaultSettingsFolder);

// The default folder as the help text names it: a relative one "beside the program".
std::string DefaultSettingsFolderText(std::string_view folder = kDefaultSettingsFolder);

}  // namespace snmpcfg
