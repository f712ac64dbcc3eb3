#include "settings/record/save_batch.h"

#include <fcntl.h>

#include <map>

#include "settings/store/descriptor.h"
#include "settings/store/file_error.h"

namespace snmpcfg {

namespace {

using FlushTarget = std::pair<dev_t, ino_t>;

FlushTarget TargetOf(const PreparedReplacement& replacement) {
    const ino_t folder = replacement.FlushedWithFileSystem() ? 0 : replacement.FolderId();
    return {replacement.FileSystem(), folder};
}

// A descriptor of its own on the target, kept open across the renames,
// which close the replacements' own.
Descriptor HandleOn(const PreparedReplacement& replacement) {
    const int fd = replacement.FlushedWithFileSystem() ? replacement.FileSystemHandle()
                                                       : replacement.FolderHandle();
    return Descriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

// One descriptor per file system whose one flush carries the pending
// replacements on it.
std::map<FlushTarget, Descriptor> FileSystemsOf(const std::vector<PreparedReplacement>& prepared) {
    std::map<FlushTarget, Descriptor> systems;
    for (const PreparedReplacement& replacement : prepared) {
        if (!replacement.FlushedWithFileSystem() || systems.contains(TargetOf(replacement)))
            continue;
        systems.emplace(TargetOf(replacement), HandleOn(replacement));
    }
    return systems;
}

std::map<FlushTarget, std::error_code> Flush(const std::map<FlushTarget, Descriptor>& targets) {
    std::map<FlushTarget, std::error_code> errors;
    for (const auto& [target, fd] : targets) {
        const bool folder = target.second != 0;
        errors[target] = !fd.Valid() ? std::make_error_code(std::errc::bad_file_descriptor)
                         : folder    ? FlushFolder(fd.Get())
                                     : FlushFileSystem(fd.Get());
    }
    return errors;
}

// Why the replacement's bytes may not be on disk: its own flush, or its file system's.
std::error_code BytesFlushed(const PreparedReplacement& replacement,
                             const std::map<FlushTarget, std::error_code>& flushed) {
    if (!replacement.FlushedWithFileSystem()) return replacement.FlushOwnBytes();
    const auto written = flushed.find(TargetOf(replacement));
    return written == flushed.end() ? std::make_error_code(std::errc::io_error) : written->second;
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
    std::map<FlushTarget, Descriptor> targets = FileSystemsOf(prepared_);
    // The new records' bytes reach the disk before any name points at them;
    // the same flushes carry the renames of the batch before.
    for (auto& [target, fd] : unflushed_) targets.try_emplace(target, std::move(fd));
    const std::map<FlushTarget, std::error_code> flushed = Flush(targets);
    for (const auto& [target, fd] : unflushed_) {
        if (!committed.earlier) committed.earlier = flushed.at(target);
    }
    unflushed_.clear();
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        PreparedReplacement& replacement = prepared_[i];
        if (!replacement.Pending()) continue;
        std::error_code& error = committed.errors[i];
        error = BytesFlushed(replacement, flushed);
        if (error) continue;
        const FlushTarget target = TargetOf(replacement);
        Descriptor handle = unflushed_.contains(target) ? Descriptor() : HandleOn(replacement);
        error = replacement.Commit();
        // A handle that could not be had fails the flush that needs it.
        if (!error) unflushed_.try_emplace(target, std::move(handle));
    }
    prepared_.clear();
    return committed;
}

std::error_code SaveBatch::Sync() {
    std::error_code first;
    for (const auto& [target, error] : Flush(unflushed_)) {
        if (!first) first = error;
    }
    unflushed_.clear();
    return first;
}

}  // namespace snmpcfg
