#pragma once
// Saves of many device records whose durability costs two flushes of each
// file system they are on instead of two for every file: each record's
// replacement is written beside its file, the file systems are flushed once,
// every replacement is renamed over its file, and they are flushed once more.
// After a crash at any point each file holds its whole old record or its
// whole new one. A batch holds a few descriptors per record: keep it small.

#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "settings/device_settings.h"
#include "settings/whole_file.h"

namespace snmpcfg {

class SaveBatch {
public:
    // Writes the record's replacement beside the file and returns its place
    // in Commit's answer. A record that cannot be written raises
    // SettingsFileError, as SaveDeviceSettings does, and the file stays as it was.
    std::size_t Add(const DeviceSettings& settings, const std::string& path);

    // Puts every replacement in place: for each record added, in order, why
    // it is not on disk, or nothing. The batch is empty afterwards.
    std::vector<std::error_code> Commit();

private:
    std::vector<PreparedReplacement> prepared_;
};

}  // namespace snmpcfg
