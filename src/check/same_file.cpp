#include "check/same_file.h"

#include <sys/stat.h>

#include <unordered_map>

#include "settings/device_settings.h"

namespace snmpcfg::check {

std::vector<std::size_t> FirstNamingSameFile(const std::string& folder,
                                             const std::vector<std::string>& addresses) {
    std::vector<std::size_t> first(addresses.size());
    std::unordered_map<std::string, std::size_t> byText;
    std::map<std::pair<dev_t, ino_t>, std::size_t> byFile;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        first[i] = byText.emplace(addresses[i], i).first->second;
        if (first[i] != i || !AddressNamesSettingsFile(addresses[i])) continue;
        // Only a look at what the name leads to: the run itself opens each
        // file by the store's rules.
        struct stat info {};
        if (::stat(SettingsFilePath(folder, addresses[i]).c_str(), &info) != 0) continue;
        first[i] = byFile.emplace(std::make_pair(info.st_dev, info.st_ino), i).first->second;
    }
    return first;
}

}  // namespace snmpcfg::check
