/*
 * Opens and reads settings files by name in a folder that is located once and then shared with the
 * files found in it. Read looks a plain name up in that folder directly. It turns to ReadHeldFile,
 * which walks the whole path, when the folder was not found, the name holds a slash or a link
 * stands at the name. NewFileAt and OthersHolding judge the HeldFile that a read has filled.
 */
#include "settings/store/folder_files.h"

#include <utility>

#include "settings/store/file_error.h"
#include "settings/store/file_system.h"
#include "settings/store/temporary_names.h"

namespace snmpcfg {

namespace {

std::error_code OpenAndRead(SettingsLocation where, Access access, HeldFile& held,
                            std::chrono::milliseconds lockWait) {
    held.where = std::move(where);
    held.bytes.clear();
    std::error_code error = OpenSettingsFile(held.where, access, held.file, lockWait);
    if (!error) error = ReadWholeFile(held.file, held.bytes);
    return error;
}

}  // namespace

// For "conf/" the path looked up is "conf/.", which leaves conf as the opened folder and "." as
// the name in it.
FolderFiles::FolderFiles(std::string folder) : folder_(std::move(folder)) {
    // "." names the folder itself, found by the rules that find a file's folder.
    if (LocateSettingsFile(folder_ + ".", found_)) {
        // Drops a half-filled location, so that Folder() gives -1 and Read takes the whole-path
        // way.
        found_ = SettingsLocation{};
        return;
    }
    // An error, even from the check itself, only leaves folderStored false; the folder is still
    // used.
    found_.folderStored = !CheckStoredFile(found_.Folder());
    temporaries_ = TemporaryNames(found_.Folder());
}

void FolderFiles::RemoveLeftTemporaries(const HeldFile& held) const {
    if (held.where.Folder() < 0) return;
    // Compares the shared pointers, not the paths: a file found by a walk of its own has another
    // descriptor, even for the same folder, and gets a fresh listing.
    const bool inFolder = held.where.folder == found_.folder;
    snmpcfg::RemoveLeftTemporaries(held.where,
                                   inFolder ? temporaries_ : TemporaryNames(held.where.Folder()));
}

std::error_code FolderFiles::Read(const std::string& name, Access access, HeldFile& held,
                                  std::chrono::milliseconds lockWait) const {
    held.path = folder_ + name;
    // A name that holds a folder is walked a component at a time, as any path is.
    const bool inFolder = name.find('/') == std::string::npos;
    if (found_.Folder() < 0 || !inFolder) return ReadHeldFile(held.path, access, held, lockWait);
    SettingsLocation where{found_.folder, found_.folderInfo, name, found_.folderStored,
                           found_.othersLink};
    const std::error_code error = OpenAndRead(std::move(where), access, held, lockWait);
    // A link is looked at, not opened; it is followed where a path's link would be.
    const bool link = error == FileError::NotRegularFile && S_ISLNK(held.file.info.st_mode);
    return link ? ReadHeldFile(held.path, access, held, lockWait) : error;
}

// A missing folder gives the same error as a missing file, but ReadHeldFile then leaves no folder
// in `held`.
bool NewFileAt(const HeldFile& held, std::error_code error) {
    return error == std::errc::no_such_file_or_directory && !held.file.exists &&
           held.where.Folder() >= 0;
}

std::error_code OthersHolding(const HeldFile& held) {
    // The link is judged first, so OthersLink is the reason when link and file both fail.
    if (held.where.othersLink) return FileError::OthersLink;
    if (held.file.exists && !OwnOrFolderOwners(held.where.folderInfo, held.file.info.st_uid))
        return FileError::OthersFile;
    return {};
}

std::error_code ReadHeldFile(const std::string& path, Access access, HeldFile& held,
                             std::chrono::milliseconds lockWait) {
    held.path = path;
    SettingsLocation where;
    if (std::error_code error = LocateSettingsFile(path, where)) {
        held = HeldFile{path, {}, {}, {}};
        return error;
    }
    return OpenAndRead(std::move(where), access, held, lockWait);
}

}  // namespace snmpcfg
