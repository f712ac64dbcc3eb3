#pragma once
// The extended attributes of a file, POSIX ACLs among them, and its inode
// flags, carried over to the file that replaces it, so that a save neither
// widens nor narrows who may read the passwords, nor changes how the file
// is kept.

#include <system_error>

namespace snmpcfg {

// Gives `to` every extended attribute of `from` that this process can read,
// and takes from `to` an access ACL that `from` lacks (one inherited from a
// folder's default ACL). An attribute that cannot be set fails the carry-over.
std::error_code CarryOverAttributes(int from, int to);

// Gives `to` the flags nodump, noatime and sync that `from` has
// (FS_IOC_GETFLAGS), where the file system keeps flags; one that cannot be
// set fails the carry-over.
std::error_code CarryOverFlags(int from, int to);

}  // namespace snmpcfg
