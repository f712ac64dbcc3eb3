#include "settings/record/save_batch.h"

#include <fcntl.h>

#include <map>

#include "settings/store/descriptor.h"
#include "settings/store/file_error.h"

namespace snmpcfg {

namespace {

// One descriptor per file system that the pending replacements are on, kept
// open across the renames, which close the replacements' own.
std::map<dev_t, Descriptor> FileSystemsOf(const std::vector<PreparedReplacement>& prepared) {
    std::map<dev_t, Descriptor> systems;
    for (const PreparedReplacement& replacement : prepared) {
        const int fd = replacement.FileSystemHandle();
        if (fd < 0 || systems.contains(replacement.FileSystem())) continue;
        systems.emplace(replacement.FileSystem(), Descriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0)));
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

}  // namespace

std::size_t SaveBatch::Add(const DeviceSettings& settings, const std::string& path) {
    PreparedReplacement prepared;
    PrepareDeviceSettings(settings, path, prepared);
    return Add(std::move(prepared));
}

std::size_t SaveBatch::Add(PreparedReplacement prepared) {
    prepared_.push_back(std::move(prepared));
    return prepared_.size() - 1;
}

SaveBatch::~SaveBatch() { static_cast<void>(Sync()); }

SaveBatch::Committed SaveBatch::Commit() {
    Committed committed;
    committed.errors.resize(prepared_.size());
    std::map<dev_t, Descriptor> systems = FileSystemsOf(prepared_);
    // The new records' bytes reach the disk before any name points at them;
    // the same flush carries the renames of the batch before.
    for (auto& [device, fd] : unflushed_) systems.try_emplace(device, std::move(fd));
    const std::map<dev_t, std::error_code> flushed = Flush(systems);
    for (const auto& [device, fd] : unflushed_) {
        if (!committed.earlier) committed.earlier = flushed.at(device);
    }
    unflushed_.clear();
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        if (!prepared_[i].Pending()) continue;
        const dev_t device = prepared_[i].FileSystem();
        const auto written = flushed.find(device);
        std::error_code& error = committed.errors[i];
        error =
            written == flushed.end() ? std::make_error_code(std::errc::io_error) : written->second;
        if (!error) error = prepared_[i].Commit();
        if (!error && !unflushed_.contains(device))
            unflushed_.emplace(device, std::move(systems.at(device)));
    }
    prepared_.clear();
    return committed;
}

std::error_code SaveBatch::Sync() {
    std::error_code first;
    for (const auto& [device, error] : Flush(unflushed_)) {
        if (!first) first = error;
    }
    unflushed_.clear();
    return first;
}

}  // namespace snmpcfg
