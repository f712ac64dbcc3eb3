#include "fleet/same_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "settings/record/device_settings.h"
#include "settings/store/settings_path.h"

namespace snmpcfg::fleet {

namespace {

constexpr std::string_view kExtension = ".cfg";

// A file as the store finds it: the folder that holds it and its name there.
using FileKey = std::tuple<dev_t, ino_t, std::string>;

FileKey KeyOf(const SettingsLocation& where) {
    return {where.folderInfo.st_dev, where.folderInfo.st_ino, where.name};
}

bool IsLink(const SettingsLocation& folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder.Folder(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

}  // namespace

// A file is known by the folder and name that a save replaces: a link
// leads to its target, while two hard links are two files to a save (it
// replaces the one name and the other keeps the old record). Only the links
// need a look: any other name is its own file, known by its text.
std::vector<std::size_t> HandlersOf(const std::string& folder,
                                    const std::vector<std::string>& addresses) {
    std::vector<std::size_t> handler(addresses.size());
    std::unordered_map<std::string_view, std::size_t> byText;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        handler[i] = byText.emplace(addresses[i], i).first->second;
    // The folder as the run finds it (FolderFiles); where it finds none,
    // every file is looked for on its own and only the texts tell.
    SettingsLocation run;
    if (LocateSettingsFile(folder + ".", run)) return handler;
    // The address that a link's file is handled under: the file's own name
    // where it lies in this folder and the list holds it.
    const auto ownName = [&](const SettingsLocation& target) -> std::optional<std::size_t> {
        const std::string_view name = target.name;
        if (target.folderInfo.st_dev != run.folderInfo.st_dev ||
            target.folderInfo.st_ino != run.folderInfo.st_ino || !name.ends_with(kExtension))
            return std::nullopt;
        const auto own = byText.find(name.substr(0, name.size() - kExtension.size()));
        if (own == byText.end()) return std::nullopt;
        return own->second;
    };
    std::map<FileKey, std::size_t> byFile;  // files that links lead to
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (handler[i] != i || !AddressNamesSettingsFile(addresses[i])) continue;
        if (!IsLink(run, SettingsFilePath("", addresses[i]))) continue;
        // Only a look at what the link leads to, by the store's rules: the
        // run itself opens each file by them.
        SettingsLocation target;
        if (LocateSettingsFile(SettingsFilePath(folder, addresses[i]), target)) continue;
        handler[i] = byFile.emplace(KeyOf(target), ownName(target).value_or(i)).first->second;
    }
    // The same address again goes where its first mention went.
    for (std::size_t& first : handler) first = handler[first];
    return handler;
}

}  // namespace snmpcfg::fleet
