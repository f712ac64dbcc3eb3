/*
 * Reads a file of secrets whole, or returns why it did not. The file is opened first, and both the
 * checks and the reads use that descriptor, so a path renamed meanwhile cannot switch files
 * between them. The caller's bytes stay untouched until the checks pass.
 */
#include "set/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "settings/store/descriptor.h"

namespace snmpcfg::set {

namespace {

// Call it straight after the failure, before another call overwrites errno.
Unread SystemError() { return {errno, std::strerror(errno)}; }

Unread Refused(std::string why) { return {0, std::move(why)}; }

// Rounds down to whole KiB unless the size is whole MiB: 1572864 gives 1536 KiB, 1048576 gives 1
// MiB.
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = 1024 * 1024;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes / 1024) + " KiB";
}

// Why a file of this kind, owner and mode is not trusted with secrets.
std::optional<Unread> Untrusted(const struct stat& info, std::size_t largest) {
    if (!S_ISREG(info.st_mode)) return Refused("not a regular file");
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return Refused("it belongs to another user, and it holds secrets");
    // Execute bits are not looked at: 0711 passes, 0640 does not.
    if ((info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return Refused(std::string("others may read or write it (mode ") + mode +
                       "), and it holds secrets: chmod go-rw it");
    }
    if (static_cast<std::size_t>(info.st_size) > largest)
        return Refused("larger than " + SizeText(largest));
    return std::nullopt;
}

}  // namespace

std::optional<Unread> ReadOwnFile(const std::string& path, std::size_t largest,
                                  std::string& bytes) {
    // O_NONBLOCK keeps the open from hanging on a FIFO with no writer, which the regular-file
    // check then refuses.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) return SystemError();
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return SystemError();
    if (auto untrusted = Untrusted(info, largest)) return untrusted;
    // Sized once, so bytes appended later are not read and the limit holds.
    bytes.assign(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::read(fd.Get(), bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return SystemError();
        // The file shrank since fstat; the resize below drops the unfilled zeros.
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return std::nullopt;
}

}  // namespace snmpcfg::set
