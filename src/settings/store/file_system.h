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

}  // namespace snmpcfg
