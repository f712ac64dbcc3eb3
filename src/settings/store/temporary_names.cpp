/*
 * Finds and deletes the temporary files that killed saves left beside a settings file.
 * TemporaryNames lists the names in a folder that have the shape of a temporary file, whichever
 * settings file they belong to. RemoveLeftTemporaries then picks those that fit one file's
 * pattern, and deletes a regular file among them only if its owner is trusted there and its lock
 * is free.
 */
#include "settings/store/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <string_view>

#include "settings/store/descriptor.h"

namespace snmpcfg {

namespace {

constexpr std::string_view kSuffix = ".XXXXXX";
constexpr std::size_t kRandomPart = kSuffix.size() - 1;

bool TemporaryShaped(std::string_view name) {
    // The shortest name that passes has 9 characters: a dot, one character of the file's name, and
    // the suffix of 7.
    if (name.size() <= kSuffix.size() + 1 || name.front() != '.') return false;
    if (name[name.size() - kSuffix.size()] != '.') return false;
    const std::string_view random = name.substr(name.size() - kRandomPart);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// For the pattern ".snmp.conf.XXXXXX", ".snmp.conf.a1B2c3" fits, while ".snmp.conf.bak.a1B2c3" is
// longer and belongs to another file.
bool TemporaryOf(std::string_view temporary, const std::string& pattern) {
    const std::string_view fixed =
        std::string_view(pattern).substr(0, pattern.size() - kRandomPart);
    return temporary.size() == pattern.size() && temporary.starts_with(fixed) &&
           TemporaryShaped(temporary);
}

// Removes the temporary file at `name` if it is one that a killed save left.
void RemoveIfLeft(const SettingsLocation& where, const std::string& name) {
    const int folder = where.Folder();
    // O_NONBLOCK keeps a pipe of that name from blocking the open, and O_NOFOLLOW refuses a link.
    const Descriptor fd(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (!TrustedIn(where.folderInfo, info.st_uid)) return;
    // A live save holds its temporary file locked until it is renamed.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return;
    // Between the open and the lock, a save may have renamed its file and let it go. The name is
    // removed only if it still stands for the inode locked here; the lock is kept until after the
    // unlink.
    struct stat named {};
    const bool same = ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      named.st_dev == info.st_dev && named.st_ino == info.st_ino;
    if (same) ::unlinkat(folder, name.c_str(), 0);
}

}  // namespace

std::string TemporaryPattern(const std::string& name) {
    constexpr std::size_t kLongestName = NAME_MAX;
    // 255 - 1 - 7 leaves 247 bytes of the name, so longer names that agree in those bytes share a
    // pattern.
    const std::size_t room = kLongestName - 1 - kSuffix.size();
    std::string pattern = ".";
    pattern.append(name, 0, room).append(kSuffix);
    return pattern;
}

std::vector<std::string> TemporaryNames(int folder) {
    std::vector<std::string> names;
    // A descriptor opened with O_PATH cannot be listed, so the folder is opened anew through it. A
    // failure gives an empty list, and nothing is removed.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return names;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd), ::closedir);
    // fdopendir takes over the descriptor only when it succeeds.
    if (!listing) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        if (TemporaryShaped(entry->d_name)) names.emplace_back(entry->d_name);
    }
    return names;
}

void RemoveLeftTemporaries(const SettingsLocation& where, const std::vector<std::string>& names) {
    const std::string pattern = TemporaryPattern(where.name);
    for (const std::string& name : names) {
        if (TemporaryOf(name, pattern)) RemoveIfLeft(where, name);
    }
}

}  // namespace snmpcfg
