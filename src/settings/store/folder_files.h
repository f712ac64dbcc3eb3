#pragma once
// Many settings files of one folder, as a run over a fleet reads and saves
// them: the folder is found once and each file is opened in it by name,
// with the checks and locks of whole_file.h. A file read for a save stays
// locked until the save has replaced it, so that no other save comes
// between the read and the replacement.

#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "settings/store/settings_path.h"
#include "settings/store/whole_file.h"

namespace snmpcfg {

// A settings file opened and read, and locked until it goes.
struct HeldFile {
    std::string path;  // as the user named it, for reports
    SettingsLocation where;
    OpenedFile file;  // file.exists false: nothing is at the name
    std::string bytes;
};

class FolderFiles {
public:
    // `folder` is a path that ends in "/", or empty for the working folder.
    // A folder that cannot be found now leaves each Read to look for its file
    // on its own and report what it finds.
    explicit FolderFiles(std::string folder);

    // Opens and reads <folder><name> (a name with a "/" is looked up as a
    // whole path is): locked shared for Access::Read, and
    // exclusively for Access::ReadWrite, as OpenSettingsFile locks it. A
    // missing file gives no_such_file_or_directory with `held.file.exists`
    // false. A symbolic link at the name is followed as LocateSettingsFile
    // follows it.
    // A lock held by another is waited for `lockWait` at most.
    std::error_code Read(const std::string& name, Access access, HeldFile& held,
                         std::chrono::milliseconds lockWait = kLockWait) const;

    // Removes the temporary files that killed saves left beside a file read
    // for a save (temporary_names.h); the folder is listed once, here.
    void RemoveLeftTemporaries(const HeldFile& held) const;

private:
    std::string folder_;
    std::vector<std::string> temporaries_;  // in the folder when it was found
    SettingsLocation found_;  // the folder itself; no descriptor when it was not found
};

// Whether a read's error says only that nothing is at the name, in a folder
// that is there: a save makes a new file.
bool NewFileAt(const HeldFile& held, std::error_code error);

// Why a file that was read is not to be handed secrets: it belongs to
// another user than this process's and the owner of the folder that holds
// it (FileError::OthersFile), or a link on its way does (OthersLink). That
// is the trust of a sticky shared folder, here for every folder: root edits
// the files of the service account that owns their folder, but writes no
// secret into a file that another user could rename over one of them. The
// owner is the locked descriptor's, which a replacement takes over. Nothing
// for a new file.
std::error_code OthersHolding(const HeldFile& held);

// Opens and reads the file at `path` on its own, as FolderFiles::Read does.
std::error_code ReadHeldFile(const std::string& path, Access access, HeldFile& held,
                             std::chrono::milliseconds lockWait = kLockWait);

}  // namespace snmpcfg
