#pragma once
// Where a settings file stands: the folder that holds it, opened, and its
// name there. Symbolic links are followed the way the kernel's link
// protection follows them, whatever the system's settings, so that a link
// that another user planted in a shared folder cannot steer a save; root
// follows its own links only.

#include <sys/stat.h>

#include <memory>
#include <string>
#include <system_error>

#include "settings/store/descriptor.h"

namespace snmpcfg {

struct SettingsLocation {
    // Opened with O_PATH: names are looked up in it. The files of one folder
    // share it (folder_files.h).
    std::shared_ptr<const Descriptor> folder;
    int Folder() const { return folder ? folder->Get() : -1; }
    struct stat folderInfo {};
    std::string name;  // the file's name in the folder; the file need not exist
    // The folder's own file system was found to store files (file_system.h),
    // so a file on that same file system needs no check of its own.
    bool folderStored = false;
    // A link on the way belongs to neither this user nor the owner of the
    // folder that holds it (OwnOrFolderOwners).
    bool othersLink = false;
};

// Whether `owner` is this process's user or the folder's owner.
bool OwnOrFolderOwners(const struct stat& folder, uid_t owner);

// A folder that everyone may write and that has the sticky bit, as /tmp has.
// There only the user's own entries and the folder owner's are trusted
// (OwnOrFolderOwners); elsewhere everyone's.
bool TrustedIn(const struct stat& folder, uid_t owner);

// Whether a symbolic link of `owner` in `folder` is followed. Root follows
// only root's own links, anywhere: a link of another user, in a folder of
// that user's, could otherwise send root's save to any file on the system
// (a file that user swapped for a link between a load and a save). Other
// users follow the links that TrustedIn trusts.
bool LinkTrustedIn(const struct stat& folder, uid_t owner);

// Follows the path component by component, folders included. A symbolic
// link is followed only where LinkTrustedIn trusts its owner (EACCES
// otherwise), and `where.othersLink` tells whether one of another user
// was; a chain of more than 40 links gives ELOOP. The last component is not
// checked for its type.
std::error_code LocateSettingsFile(const std::string& path, SettingsLocation& where);

}  // namespace snmpcfg
