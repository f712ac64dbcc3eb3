#pragma once
// The folder part of a path, as the settings folder and the program's own
// folder are built from it.

#include <string>
#include <string_view>

namespace snmpcfg {

// The text of a path up to and including its last "/"; empty without one.
std::string FolderPart(std::string_view path);

}  // namespace snmpcfg
