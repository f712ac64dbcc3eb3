#include "settings/store/file_system.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>

#include "settings/store/file_error.h"

namespace snmpcfg {

namespace {

// Not in every kernel's headers.
constexpr unsigned long kConfigFsMagic = 0x62656570;
constexpr unsigned long kFuseControlMagic = 0x65735543;

// A deny list, not a list of the file systems allowed: a new disk file
// system must not need a new release to hold settings files.
constexpr std::array<unsigned long, 17> kPseudoFileSystems = {
    PROC_SUPER_MAGIC,   SYSFS_MAGIC,          DEBUGFS_MAGIC, TRACEFS_MAGIC,  SECURITYFS_MAGIC,
    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,  BPF_FS_MAGIC,  kConfigFsMagic, PSTOREFS_MAGIC,
    EFIVARFS_MAGIC,     kFuseControlMagic,    SELINUX_MAGIC, SMACK_MAGIC,    BINFMTFS_MAGIC,
    NSFS_MAGIC,         RDTGROUP_SUPER_MAGIC,
};

// An allow list: a file system that it does not name is flushed the slow
// way that every file system honours.
constexpr std::array<unsigned long, 5> kSyncfsReachesDisk = {
    EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, TMPFS_MAGIC, RAMFS_MAGIC,
};

bool Holds(const auto& types, unsigned long type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

std::error_code CheckStoredFile(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return LastSystemError();
    const auto type = static_cast<unsigned long>(info.f_type);
    return Holds(kPseudoFileSystems, type) ? std::error_code(FileError::PseudoFile)
                                           : std::error_code();
}

bool SyncfsReachesDisk(int fd) {
    struct statfs info {};
    return ::fstatfs(fd, &info) == 0 &&
           Holds(kSyncfsReachesDisk, static_cast<unsigned long>(info.f_type));
}

}  // namespace snmpcfg
