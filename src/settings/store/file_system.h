#pragma once
// Which file systems hold settings files: those that store what is written
// to them (a disk's, a network's, tmpfs, overlays, FUSE), not the kernel's
// pseudo file systems, whose files (/proc/kmsg, a sysfs attribute) show as
// regular files of size 0 or 4096 but may block a read or answer with text
// the kernel makes up.

#include <system_error>

namespace snmpcfg {

// FileError::PseudoFile when the open file is on one of the kernel's pseudo
// file systems, the reason when that cannot be told, else none.
std::error_code CheckStoredFile(int fd);

// Whether one syncfs of the file system that holds the open file is known to
// carry all that was written to it, names included, to its disk: the
// kernel's own disk file systems (ext2 to ext4, XFS, Btrfs), and tmpfs and
// ramfs, which have no disk to reach. The kernel answers syncfs on a FUSE
// file system without asking its server, and a network file system's syncfs
// need not reach the server's disk; those, and any file system not named
// here, are flushed file by file and folder by folder.
bool SyncfsReachesDisk(int fd);

}  // namespace snmpcfg
