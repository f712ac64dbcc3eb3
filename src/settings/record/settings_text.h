#pragma once
// A settings file as one text: read whole for a load, and written as one
// replacement of the whole file for any number of keys of one section.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "settings/ini/ini_text.h"
#include "settings/store/folder_files.h"
#include "settings/store/whole_file.h"

namespace snmpcfg {

// The file's bytes into `bytes`, or why there are none: no_such_file_or_directory
// for a missing file, or why it cannot be read or may not be trusted (see
// whole_file.h). Running out of memory raises std::bad_alloc.
std::error_code ReadSettingsText(const std::string& path, std::string& bytes);

// Why a value would not read back from the file exactly as it was written,
// in words (see ini::ValueLossOf); nothing when it would. Every way a value
// comes in, in every program, is held to this one check.
std::optional<std::string> UnkeptValue(std::string_view value);

// Reads the file once, applies the writes in turn by the INI rules, and
// replaces the file once, so that it holds either all of them or none; a
// file that they leave as it was is not touched. A file that cannot be
// written, a refused write and running out of memory raise SettingsFileError
// with the file and the reason, and leave the file as it was.
void WriteSettingsKeys(const std::string& path, std::string_view section,
                       const std::vector<ini::KeyValue>& writes);

// WriteSettingsKeys up to a replacement that is written but neither flushed
// nor in place (see PreparedReplacement); `out` has nothing pending when the
// writes leave the file as it is. Raises as WriteSettingsKeys does.
void PrepareSettingsKeys(const std::string& path, std::string_view section,
                         const std::vector<ini::KeyValue>& writes, PreparedReplacement& out);

// PrepareSettingsKeys on a file already read for a save: opened with
// Access::ReadWrite, or nothing at its name (a new file).
void PrepareSettingsKeys(HeldFile held, std::string_view section,
                         const std::vector<ini::KeyValue>& writes, PreparedReplacement& out);

}  // namespace snmpcfg
