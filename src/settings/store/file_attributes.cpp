#include "settings/store/file_attributes.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string>

#include "settings/store/file_error.h"

namespace snmpcfg {

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The inode flags that the owner of a file may set and that say how it is
// kept. Immutable and append-only files are never replaced: they cannot be
// opened for writing.
constexpr int kCarriedFlags = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL;

bool NoFlagsHere(int error) { return error == ENOTTY || error == EOPNOTSUPP || error == EINVAL; }

// The list of names, or a value: both are read in two steps, the size first.
template <typename Read>
std::error_code ReadSized(Read read, std::string& out) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return LastSystemError();
    out.clear();
    if (size == 0) return {};  // nothing to read, as for most files
    out.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = read(out.data(), out.size());
    if (got < 0) return LastSystemError();  // ERANGE when it grew meanwhile
    out.resize(static_cast<std::size_t>(got));
    return {};
}

}  // namespace

std::error_code CarryOverAttributes(int from, int to) {
    std::string names;
    if (std::error_code error =
            ReadSized([&](char* b, std::size_t n) { return ::flistxattr(from, b, n); }, names)) {
        return error == std::errc::not_supported ? std::error_code() : error;
    }
    bool hasAccessAcl = false;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        hasAccessAcl = hasAccessAcl || name == kAccessAcl;
        std::string value;
        auto read = [&](char* b, std::size_t n) { return ::fgetxattr(from, name.c_str(), b, n); };
        if (std::error_code error = ReadSized(read, value)) return error;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return LastSystemError();
    }
    if (!hasAccessAcl && ::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA &&
        errno != ENOTSUP) {
        return LastSystemError();
    }
    return {};
}

std::error_code CarryOverFlags(int from, int to) {
    // The ioctl reads and writes an int, whatever its declaration says.
    int old = 0;
    if (::ioctl(from, FS_IOC_GETFLAGS, &old) != 0)
        return NoFlagsHere(errno) ? std::error_code() : LastSystemError();
    if ((old & kCarriedFlags) == 0) return {};
    int now = 0;
    if (::ioctl(to, FS_IOC_GETFLAGS, &now) != 0) return LastSystemError();
    // Flags that the new file got from its folder stay.
    const int wanted = now | (old & kCarriedFlags);
    if (wanted == now || ::ioctl(to, FS_IOC_SETFLAGS, &wanted) == 0) return {};
    return LastSystemError();
}

}  // namespace snmpcfg
