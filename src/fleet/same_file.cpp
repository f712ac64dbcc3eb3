#include "fleet/same_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <tuple>

#include "settings/record/device_settings.h"

namespace snmpcfg::fleet {

namespace {

// The path that `path` leads to through its links; empty when none.
std::string RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : std::string();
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

// A link and what it leads to: the name of a settings file in the folder
// itself, or the whole path of any other file (a path holds "/", which no
// address that names a settings file does).
struct Link {
    std::string leadsTo;
    std::size_t at;
    bool operator<(const Link& other) const {
        return std::tie(leadsTo, at) < std::tie(other.leadsTo, other.at);
    }
};

std::string LeadsTo(const std::string& real, const std::string& realFolder) {
    const std::string extension = SettingsFilePath("", "");
    const std::string_view path = real;
    const std::string_view name = path.substr(std::min(realFolder.size(), path.size()));
    const bool inFolder =
        path.starts_with(realFolder) && name.ends_with(extension) && AddressNamesSettingsFile(name);
    return inFolder ? std::string(name.substr(0, name.size() - extension.size())) : real;
}

// Whether `address` names a settings file of its own, no link.
bool PlainFile(const std::string& folder, const std::string& address) {
    struct stat info {};
    return AddressNamesSettingsFile(address) &&
           ::lstat(SettingsFilePath(folder, address).c_str(), &info) == 0 && !S_ISLNK(info.st_mode);
}

}  // namespace

// A file is known by the path it is saved under: a link leads to its target,
// which a save replaces, while two hard links are two files to a save (it
// replaces the one name and the other keeps the old record). Two plain files
// are one only under one text; a link is one with the plain file or the
// other links that lead where it does.
std::vector<std::size_t> FirstNamingSameFile(const std::string& folder,
                                             const std::vector<std::string>& addresses) {
    const std::vector<std::size_t> order = OrderedByText(addresses);
    std::vector<std::size_t> first(addresses.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const bool repeated = k > 0 && addresses[order[k]] == addresses[order[k - 1]];
        first[order[k]] = repeated ? first[order[k - 1]] : order[k];
    }
    // Only a look at what each name leads to: the run itself opens each file
    // by the store's rules.
    const std::string realFolder = RealPath(folder.empty() ? "." : folder) + "/";
    std::vector<Link> links;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (first[i] != i || !AddressNamesSettingsFile(addresses[i])) continue;
        const std::string path = SettingsFilePath(folder, addresses[i]);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) continue;
        if (const std::string real = RealPath(path); !real.empty())
            links.push_back({LeadsTo(real, realFolder), i});
    }
    std::sort(links.begin(), links.end());
    for (auto group = links.begin(); group != links.end();) {
        const auto end = std::find_if(
            group, links.end(), [&](const Link& link) { return link.leadsTo != group->leadsTo; });
        // The links come in their order in the list: the first is the earliest.
        std::size_t earliest = group->at;
        const auto plain = FirstWithText(addresses, order, group->leadsTo);
        if (plain && PlainFile(folder, addresses[*plain])) {
            earliest = std::min(earliest, *plain);
            first[*plain] = earliest;
        }
        for (auto link = group; link != end; ++link) first[link->at] = earliest;
        group = end;
    }
    // An address that repeats another's text is told what that one is.
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = first[first[i]];
    return first;
}

}  // namespace snmpcfg::fleet
