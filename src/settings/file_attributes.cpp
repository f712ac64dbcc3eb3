/*
 * Copies the extended attributes of one open file to another, then drops the target's access ACL
 * if the source listed none. The first failure ends the work, and attributes set before it stay on
 * the target.
 */
#include "settings/file_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>

#include "settings/file_error.h"

namespace snmpcfg {

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The list of names, or a value: both are read in two steps, the size first.
template <typename Read>
std::error_code ReadSized(Read read, std::string& out) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return LastSystemError();
    out.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = read(out.data(), out.size());
    if (got < 0) return LastSystemError();  // ERANGE when it grew meanwhile
    // The value may have shrunk between the two calls; this cuts off the unused zero bytes.
    out.resize(static_cast<std::size_t>(got));
    return {};
}

}  // namespace

std::error_code CarryOverAttributes(int from, int to) {
    std::string names;
    if (std::error_code error =
            ReadSized([&](char* b, std::size_t n) { return ::flistxattr(from, b, n); }, names)) {
        // A source without attribute support counts as success with nothing copied.
        return error == std::errc::not_supported ? std::error_code() : error;
    }
    bool hasAccessAcl = false;
    for (std::size_t at = 0; at < names.size();) {
        // Names lie back to back, each ended by a NUL: the copy stops there and the + 1 steps over
        // it.
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        hasAccessAcl = hasAccessAcl || name == kAccessAcl;
        std::string value;
        auto read = [&](char* b, std::size_t n) { return ::fgetxattr(from, name.c_str(), b, n); };
        if (std::error_code error = ReadSized(read, value)) return error;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return LastSystemError();
    }
    // A new file can inherit an ACL from its folder's default one. ENODATA and ENOTSUP mean there
    // was none to remove.
    if (!hasAccessAcl && ::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA &&
        errno != ENOTSUP) {
        return LastSystemError();
    }
    return {};
}

}  // namespace snmpcfg
