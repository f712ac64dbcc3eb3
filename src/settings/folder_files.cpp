#include "settings/folder_files.h"

#include <utility>

#include "settings/file_error.h"
#include "settings/file_system.h"

namespace snmpcfg {

namespace {

std::error_code OpenAndRead(SettingsLocation where, Access access, HeldFile& held) {
    held.where = std::move(where);
    held.bytes.clear();
    std::error_code error = OpenSettingsFile(held.where, access, held.file);
    if (!error) error = ReadWholeFile(held.file, held.bytes);
    return error;
}

}  // namespace

FolderFiles::FolderFiles(std::string folder) : folder_(std::move(folder)) {
    // "." names the folder itself, found by the rules that find a file's folder.
    if (LocateSettingsFile(folder_ + ".", found_)) {
        found_ = SettingsLocation{};
        return;
    }
    found_.folderStored = !CheckStoredFile(found_.Folder());
}

std::error_code FolderFiles::Read(const std::string& name, Access access, HeldFile& held) const {
    held.path = folder_ + name;
    // A name that holds a folder is walked a component at a time, as any path is.
    const bool inFolder = name.find('/') == std::string::npos;
    if (found_.Folder() < 0 || !inFolder) return ReadHeldFile(held.path, access, held);
    SettingsLocation where{found_.folder, found_.folderInfo, name, found_.folderStored};
    const std::error_code error = OpenAndRead(std::move(where), access, held);
    // A link is looked at, not opened; it is followed where a path's link would be.
    const bool link = error == FileError::NotRegularFile && S_ISLNK(held.file.info.st_mode);
    return link ? ReadHeldFile(held.path, access, held) : error;
}

bool NewFileAt(const HeldFile& held, std::error_code error) {
    return error == std::errc::no_such_file_or_directory && !held.file.exists &&
           held.where.Folder() >= 0;
}

std::error_code ReadHeldFile(const std::string& path, Access access, HeldFile& held) {
    held.path = path;
    SettingsLocation where;
    if (std::error_code error = LocateSettingsFile(path, where)) {
        held = HeldFile{path, {}, {}, {}};
        return error;
    }
    return OpenAndRead(std::move(where), access, held);
}

}  // namespace snmpcfg
