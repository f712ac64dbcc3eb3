#pragma once
// The settings file of one device: where it is, and its load, stamp and save.

#include <string>
#include <string_view>
#include <system_error>

#include "settings/record/clock.h"
#include "settings/record/settings_schema.h"

namespace snmpcfg {

// Folder, address and ".cfg" joined as they are.
std::string SettingsFilePath(std::string_view folder, std::string_view address);

// False for an address that cannot stand in a file name of the settings
// folder (it holds a "/"), so that no address steers a load or save elsewhere.
bool AddressNamesSettingsFile(std::string_view address);

// Replaces all sixteen fields from one read of the file; a missing or
// unreadable file or a missing key gives "". Running out of memory raises
// std::bad_alloc.
void LoadDeviceSettings(DeviceSettings& settings, const std::string& path);

// LoadDeviceSettings that also says why the file gave nothing:
// no_such_file_or_directory for a missing file, else why it cannot be read.
std::error_code ReadDeviceSettings(DeviceSettings& settings, const std::string& path);

// The sixteen fields as one read of the file's bytes gives them; a missing
// key gives "".
void ParseDeviceSettings(const std::string& bytes, DeviceSettings& settings);

// SecurityModel "3", then the date, then the time, each from its own reading.
void StampDeviceSettings(DeviceSettings& settings, const Clock& clock = SystemClock());

// Writes all sixteen keys in order as one record: the file afterwards holds
// the whole new record, or, when it cannot be written, stays as it was and
// SettingsFileError (settings/store/file_error.h) names the file and the reason.
void SaveDeviceSettings(const DeviceSettings& settings, const std::string& path);

class PreparedReplacement;
struct HeldFile;

// SaveDeviceSettings up to a replacement written beside the file but neither
// flushed nor in place, for saves of many files flushed together
// (settings/record/save_batch.h); raises as SaveDeviceSettings does.
void PrepareDeviceSettings(const DeviceSettings& settings, const std::string& path,
                           PreparedReplacement& out);
// The same for a file already read for a save (settings/store/folder_files.h).
void PrepareDeviceSettings(const DeviceSettings& settings, HeldFile held, PreparedReplacement& out);

}  // namespace snmpcfg
