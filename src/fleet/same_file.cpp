#include "fleet/same_file.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "settings/record/device_settings.h"

namespace snmpcfg::fleet {

namespace {

// The path that `path` leads to through its links; empty when none.
std::string RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

// A file is known by the path it is saved under: a link leads to its target,
// which a save replaces, while two hard links are two files to a save (it
// replaces the one name and the other keeps the old record).
std::vector<std::size_t> FirstNamingSameFile(const std::string& folder,
                                             const std::vector<std::string>& addresses) {
    std::vector<std::size_t> first(addresses.size());
    std::unordered_map<std::string, std::size_t> byText;
    std::unordered_map<std::string, std::size_t> byPath;
    const std::string realFolder = RealPath(folder.empty() ? "." : folder) + "/";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        first[i] = byText.emplace(addresses[i], i).first->second;
        if (first[i] != i || !AddressNamesSettingsFile(addresses[i])) continue;
        // Only a look at what the name leads to: the run itself opens each
        // file by the store's rules.
        const std::string path = SettingsFilePath(folder, addresses[i]);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        const std::string real = S_ISLNK(info.st_mode)
                                     ? RealPath(path)
                                     : realFolder + SettingsFilePath("", addresses[i]);
        if (!real.empty()) first[i] = byPath.emplace(real, i).first->second;
    }
    return first;
}

}  // namespace snmpcfg::fleet
