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

}  // namespace

std::error_code CheckStoredFile(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return LastSystemError();
    const auto type = static_cast<unsigned long>(info.f_type);
    const bool pseudo = std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(), type) !=
                        kPseudoFileSystems.end();
    return pseudo ? std::error_code(FileError::PseudoFile) : std::error_code();
}

}  // namespace snmpcfg
