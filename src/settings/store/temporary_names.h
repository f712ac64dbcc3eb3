#pragma once
// The names of the temporary files that a save writes beside a settings
// file before renaming one over it, and their removal where a killed save
// left one behind. A live save holds its temporary file locked (flock)
// from its creation to its rename, so a temporary file that nobody holds
// locked belongs to no live save.

#include <string>
#include <vector>

#include "settings/store/settings_path.h"

namespace snmpcfg {

// The name of a temporary file for `name`: the file's own between a dot and
// six characters ("XXXXXX" here, random in use), with the file's name cut
// short where the whole would be longer than a name may be, so that a long
// name too is replaced and not rewritten in place.
std::string TemporaryPattern(const std::string& name);

// Every name in the folder that is shaped like a temporary file of some
// settings file; none when the folder cannot be read.
std::vector<std::string> TemporaryNames(int folder);

// Removes those of `names` that are temporary files of the file at `where`
// left by a save that no longer runs: regular files that nobody holds
// locked, of an owner that the folder lets us trust.
void RemoveLeftTemporaries(const SettingsLocation& where, const std::vector<std::string>& names);

}  // namespace snmpcfg
