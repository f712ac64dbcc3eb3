#include "support/power_cut/block_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/power_cut/disk_state.h"

namespace power_cut {

namespace {

std::string Relative(const char* path) { return path[1] ? std::string(path + 1) : "."; }
bool IsImage(const char* path) { return Relative(path) == State().options.image; }

int GetAttr(const char* path, struct stat* info, fuse_file_info*) {
    return ::fstatat(State().root, Relative(path).c_str(), info, AT_SYMLINK_NOFOLLOW) == 0 ? 0
                                                                                           : -errno;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    if (Relative(path) != ".") return -ENOTDIR;
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, State().options.image.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    if (!IsImage(path)) return -ENOENT;
    // A disk keeps its size.
    if (file->flags & O_TRUNC) return -EPERM;
    return 0;
}

// After the cut a read still gets what the machine last saw, so that the
// file system on the image can be unmounted; only what it writes is refused.
int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    return static_cast<int>(State().block->Read(buffer, size, offset));
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info*) {
    if (int refused = Gate(true)) return refused;
    if (State().counting) ++State().figures.writes;
    return static_cast<int>(State().block->Write(buffer, size, offset));
}

int Flush(const char*, int, fuse_file_info*) {
    if (int refused = Gate(true)) return refused;
    if (!State().counting) return State().block->Flush();
    Figures& figures = State().figures;
    const int done = State().block->Flush();
    if (++figures.fileFlushes == State().options.cutAfterFlush) figures.cut = true;
    return done;
}

int FileSystemInfo(const char*, struct statvfs* info) {
    return ::statvfs(State().options.backing.c_str(), info) == 0 ? 0 : -errno;
}

// A discard is no promise of what the disk then holds, and one refused is
// no harm: the file system is mounted not to ask for any.
int Allocate(const char*, int, off_t, off_t, fuse_file_info*) { return -EOPNOTSUPP; }

}  // namespace

fuse_operations BlockOperations() {
    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readdir = ReadFolder;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.fsync = Flush;
    ops.statfs = FileSystemInfo;
    ops.fallocate = Allocate;
    return ops;
}

}  // namespace power_cut
