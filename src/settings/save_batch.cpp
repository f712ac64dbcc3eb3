#include "settings/save_batch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>

#include "settings/descriptor.h"
#include "settings/file_error.h"

namespace snmpcfg {

namespace {

// One descriptor per file system that the pending replacements are on, kept
// open across the renames, which close the replacements' own.
std::map<dev_t, Descriptor> FileSystemsOf(const std::vector<PreparedReplacement>& prepared) {
    std::map<dev_t, Descriptor> systems;
    for (const PreparedReplacement& replacement : prepared) {
        struct stat info {};
        const int fd = replacement.FileSystemHandle();
        if (fd < 0 || ::fstat(fd, &info) != 0 || systems.contains(info.st_dev)) continue;
        systems.emplace(info.st_dev, Descriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0)));
    }
    return systems;
}

std::map<dev_t, std::error_code> Flush(const std::map<dev_t, Descriptor>& systems) {
    std::map<dev_t, std::error_code> errors;
    for (const auto& [device, fd] : systems) {
        errors[device] = fd.Valid() ? FlushFileSystem(fd.Get()) : LastSystemError();
    }
    return errors;
}

dev_t DeviceOf(const PreparedReplacement& replacement) {
    struct stat info {};
    return ::fstat(replacement.FileSystemHandle(), &info) == 0 ? info.st_dev : dev_t{};
}

}  // namespace

std::size_t SaveBatch::Add(const DeviceSettings& settings, const std::string& path) {
    PreparedReplacement prepared;
    PrepareDeviceSettings(settings, path, prepared);
    prepared_.push_back(std::move(prepared));
    return prepared_.size() - 1;
}

std::vector<std::error_code> SaveBatch::Commit() {
    std::vector<std::error_code> errors(prepared_.size());
    const std::map<dev_t, Descriptor> systems = FileSystemsOf(prepared_);
    // The new records' bytes reach the disk before any name points at them.
    const std::map<dev_t, std::error_code> written = Flush(systems);
    std::vector<dev_t> devices(prepared_.size());
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        if (!prepared_[i].Pending()) continue;
        devices[i] = DeviceOf(prepared_[i]);
        const auto flushed = written.find(devices[i]);
        errors[i] = flushed == written.end() ? std::make_error_code(std::errc::io_error)
                                             : flushed->second;
        if (!errors[i]) errors[i] = prepared_[i].Commit();
    }
    // The renames reach the disk; a failure here leaves each file whole, old or new.
    const std::map<dev_t, std::error_code> renamed = Flush(systems);
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        const auto flushed = renamed.find(devices[i]);
        if (!errors[i] && flushed != renamed.end() && flushed->second) errors[i] = flushed->second;
    }
    prepared_.clear();
    return errors;
}

}  // namespace snmpcfg
