#pragma once
// Saves of many device records whose durability costs one flush of each file
// system they are on per batch instead of two for every file: each record's
// replacement is written beside its file, the file systems are flushed, and
// every replacement is renamed over its file. That flush also carries the
// renames of the batch before; Sync carries the last batch's. On a file
// system where syncfs is not known to reach the disk (FUSE, network file
// systems: file_system.h) each replacement is flushed on its own instead,
// and each folder that got renames, at the same two moments. After a power
// cut at any point each file holds its whole old record or its whole new
// one. A batch holds a few descriptors per record until its Commit.

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "settings/record/device_settings.h"
#include "settings/store/descriptor.h"
#include "settings/store/whole_file.h"

namespace snmpcfg {

class SaveBatch {
public:
    // Writes the record's replacement beside the file and returns its place
    // in Commit's answer. A record that cannot be written raises
    // SettingsFileError, as SaveDeviceSettings does, and the file stays as it was.
    std::size_t Add(const DeviceSettings& settings, const std::string& path);
    // Add for a replacement already written (PrepareDeviceSettings); a file
    // that was read for it (folder_files.h) stays locked until it is in place.
    std::size_t Add(PreparedReplacement prepared);

    struct Committed {
        // For each record added since the last Commit, in order: why it is
        // not in place, or nothing.
        std::vector<std::error_code> errors;
        // Why the renames of the Commit before may not be on disk, if they may not.
        std::error_code earlier;
    };

    // Flushes the replacements and the renames of the last Commit to disk,
    // then puts every replacement in place. The batch is empty afterwards.
    Committed Commit();

    // Flushes the renames of the last Commit to disk; why they may not be there.
    std::error_code Sync();

    SaveBatch() = default;
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

private:
    // What one flush makes durable: a whole file system (folder 0), or one
    // folder of a file system whose syncfs is not trusted.
    using FlushTarget = std::pair<dev_t, ino_t>;

    std::vector<PreparedReplacement> prepared_;
    // What holds renames not yet flushed, each by a descriptor on it.
    std::map<FlushTarget, Descriptor> unflushed_;
};

}  // namespace snmpcfg
