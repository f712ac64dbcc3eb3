#include "fleet/same_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <string_view>
#include <tuple>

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

// The positions of `addresses` in the order of their texts, and of their
// positions among equal texts. A run can name a hundred thousand devices:
// positions are all that is kept, never a copy of a text.
std::vector<std::size_t> OrderedByText(const std::vector<std::string>& addresses) {
    std::vector<std::size_t> order(addresses.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int compared = addresses[a].compare(addresses[b]);
        return compared != 0 ? compared < 0 : a < b;
    });
    return order;
}

// The first position of the address `text`, if the list holds it.
std::optional<std::size_t> FirstWithText(const std::vector<std::string>& addresses,
                                         const std::vector<std::size_t>& order,
                                         std::string_view text) {
    const auto found =
        std::lower_bound(order.begin(), order.end(), text,
                         [&](std::size_t at, std::string_view t) { return addresses[at] < t; });
    if (found == order.end() || addresses[*found] != text) return std::nullopt;
    return *found;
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
    const std::vector<std::size_t> order = OrderedByText(addresses);
    std::vector<std::size_t> handler(addresses.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const bool repeated = k > 0 && addresses[order[k]] == addresses[order[k - 1]];
        handler[order[k]] = repeated ? handler[order[k - 1]] : order[k];
    }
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
        return FirstWithText(addresses, order, name.substr(0, name.size() - kExtension.size()));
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
