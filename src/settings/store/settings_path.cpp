/*
 * Resolves a path to an opened folder and a name in it, following symbolic links by its own rules.
 * LocateSettingsFile keeps the names still to be walked in a queue, and a descriptor of the folder
 * reached so far. A folder moves the descriptor on, a link puts its target's names at the front of
 * the queue, and the last name that is no link ends the walk.
 */
#include "settings/store/settings_path.h"

#include <fcntl.h>
#include <cerrno>
#include <deque>
#include <string_view>

#include "settings/store/file_error.h"

namespace snmpcfg {

namespace {

constexpr int kMaxLinkHops = 40;  // as many as the kernel follows

// The names of a path; empty ones (from "//" or a trailing "/") are dropped.
std::deque<std::string> Components(std::string_view path) {
    std::deque<std::string> names;
    for (std::size_t at = 0; at < path.size();) {
        // The last name has no slash after it; without the min, npos + 1 would wrap to 0 and start
        // the loop over. In "/etc//snmp/" the second of the two slashes is found at `at` itself,
        // so no name is added.
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) names.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return names;
}

// With O_NOFOLLOW, a folder swapped for a link after its fstatat makes the open fail instead of
// leading elsewhere.
Descriptor OpenFolder(int at, const char* name) {
    return Descriptor(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::error_code ReadLinkAt(int folder, const std::string& name, std::string& target) {
    target.assign(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (n < 0) return LastSystemError();
        // readlinkat cuts a long target without an error, so a result that fills the buffer may be
        // incomplete: a target of 256 bytes is read again into 512.
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            // The caller looks at target.front(), so an empty target must not get through.
            return target.empty() ? SystemError(ENOENT) : std::error_code();
        }
        target.resize(target.size() * 2);
    }
}

}  // namespace

bool OwnOrFolderOwners(const struct stat& folder, uid_t owner) {
    return owner == ::geteuid() || owner == folder.st_uid;
}

bool TrustedIn(const struct stat& folder, uid_t owner) {
    // Mode 1777 counts as shared; 0777 and 1755 do not, and there any owner passes.
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || OwnOrFolderOwners(folder, owner);
}

bool LinkTrustedIn(const struct stat& folder, uid_t owner) {
    return ::geteuid() == 0 ? owner == 0 : TrustedIn(folder, owner);
}

std::error_code LocateSettingsFile(const std::string& path, SettingsLocation& where) {
    std::deque<std::string> rest = Components(path);
    Descriptor folder = OpenFolder(AT_FDCWD, !path.empty() && path.front() == '/' ? "/" : ".");
    int hops = 0;
    bool othersLink = false;
    while (folder.Valid() && !rest.empty()) {
        const std::string name = std::move(rest.front());
        rest.pop_front();
        struct stat info {};
        if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only the last name may be missing. With names left in the queue, the missing one is
            // a folder on the way.
            if (errno != ENOENT || !rest.empty()) return LastSystemError();
            info.st_mode = S_IFREG;  // a file still to be made
        }
        if (S_ISLNK(info.st_mode)) {
            struct stat folderInfo {};
            if (::fstat(folder.Get(), &folderInfo) != 0) return LastSystemError();
            if (!LinkTrustedIn(folderInfo, info.st_uid)) return SystemError(EACCES);
            // Once set, it stays set for the rest of the walk. For root it stays false, as only
            // root's own links get this far.
            othersLink = othersLink || !OwnOrFolderOwners(folderInfo, info.st_uid);
            if (++hops > kMaxLinkHops) return SystemError(ELOOP);
            std::string target;
            if (std::error_code error = ReadLinkAt(folder.Get(), name, target)) return error;
            std::deque<std::string> linked = Components(target);
            // With "b" still to be walked, a link to "x/y" leaves "x", "y", "b". A relative target
            // goes on from the folder that holds the link; an absolute one starts again at "/".
            rest.insert(rest.begin(), linked.begin(), linked.end());
            if (target.front() == '/') folder = OpenFolder(AT_FDCWD, "/");
            if (rest.empty()) return SystemError(EISDIR);  // the link names "/"
            continue;
        }
        if (rest.empty()) {
            where.name = name;
            where.othersLink = othersLink;
            // Comes before the move below, which leaves `folder` without a descriptor.
            if (::fstat(folder.Get(), &where.folderInfo) != 0) return LastSystemError();
            where.folder = std::make_shared<const Descriptor>(std::move(folder));
            return {};
        }
        // A failed open leaves `folder` invalid, which ends the loop.
        folder = OpenFolder(folder.Get(), name.c_str());
    }
    // The path names no file: it is empty, ends in a folder, or one could not be opened.
    return folder.Valid() ? SystemError(path.empty() ? ENOENT : EISDIR) : LastSystemError();
}

}  // namespace snmpcfg
