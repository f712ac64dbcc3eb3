/*
 * Settles which devices a run takes and reads their settings. ChooseAddresses fills the list from
 * one source, a file, the folder or the command line; LoadSettingsOf then turns one address into
 * parsed settings or a FileProblem. Only an unreadable folder throws here; a settings file that
 * cannot be read comes back as a value, so one device need not end the run.
 */
#include "fleet/device_list.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>
#include <tuple>

#include "fleet/address_file.h"
#include "settings/record/device_settings.h"
#include "settings/store/file_error.h"
#include "settings/store/folder_files.h"

namespace snmpcfg::fleet {

namespace {

constexpr std::string_view kExtension = ".cfg";

std::optional<std::uint32_t> Ipv4Number(const std::string& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

}  // namespace

std::vector<std::string> AddressesInFolder(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!listing)
        throw std::system_error(errno, std::generic_category(), "cannot read the folder " + folder);
    std::vector<std::string> addresses;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        // A file named just ".cfg" is passed over, since its address would be empty.
        if (name.size() > kExtension.size() && name.ends_with(kExtension) &&
            entry->d_type != DT_DIR) {
            addresses.emplace_back(name.substr(0, name.size() - kExtension.size()));
        }
    }
    // False sorts before true, so IPv4 addresses lead. Other names all get the number 0, which
    // leaves the text to decide. The tuple refers to the caller's string and must not outlive it.
    const auto order = [](const std::string& address) {
        const auto number = Ipv4Number(address);
        return std::tuple<bool, std::uint32_t, const std::string&>(!number.has_value(),
                                                                   number.value_or(0), address);
    };
    std::sort(addresses.begin(), addresses.end(),
              [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
    return addresses;
}

std::optional<std::string> ChooseAddresses(const DeviceOptions& options, const std::string& folder,
                                           std::vector<std::string>& addresses) {
    // An address file wins over the other two sources; DeviceChoiceError is what turns such
    // combinations down.
    if (!options.addressFile.empty()) return ReadAddressFile(options.addressFile, addresses);
    addresses = options.all ? AddressesInFolder(folder) : options.addresses;
    return std::nullopt;
}

std::variant<DeviceSettings, FileProblem> LoadSettingsOf(const std::string& folder,
                                                         const std::string& address,
                                                         std::chrono::milliseconds lockWait) {
    // Checked before the path is built, as a "/" would lead into another folder.
    if (!AddressNamesSettingsFile(address))
        return FileProblem{"the address holds \"/\" and names no settings file"};
    const std::string path = SettingsFilePath(folder, address);
    // The dialog reads a missing or unreadable file as empty keys; here that
    // is told as what it is.
    HeldFile held;
    if (const std::error_code error = ReadHeldFile(path, Access::Read, held, lockWait))
        return FileProblemOf(path, error);
    DeviceSettings settings;
    ParseDeviceSettings(held.bytes, settings);
    return settings;
}

// Missing and locked are flagged apart from other failures, so that a caller can try a locked file
// again without reading the text.
FileProblem FileProblemOf(const std::string& path, std::error_code error) {
    if (error == std::errc::no_such_file_or_directory) return {"no settings file " + path, true};
    return {"cannot read the settings file " + path + ": " + error.message(), false,
            error == FileError::Locked};
}

}  // namespace snmpcfg::fleet
