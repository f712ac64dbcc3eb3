#pragma once
// Which devices a run checks, and what each one's settings file holds.

#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "fleet/agent_plan.h"
#include "fleet/device_options.h"
#include "settings/record/device_settings.h"
#include "settings/store/file_lock.h"

namespace snmpcfg::fleet {

// The addresses of every "<address>.cfg" in the folder: IPv4 addresses in
// numeric order first, then the other names byte by byte. Throws
// std::system_error when the folder cannot be read.
std::vector<std::string> AddressesInFolder(const std::string& folder);

// The addresses that a run takes, in order, into `addresses`: those of the
// command line, of every file in the folder (--all, as AddressesInFolder),
// or of the --addresses file, which is read whole before any device is
// touched. The usage error of an --addresses file that gives none, if any;
// throws std::system_error when the folder cannot be read.
std::optional<std::string> ChooseAddresses(const DeviceOptions& options, const std::string& folder,
                                           std::vector<std::string>& addresses);

// A file that cannot be had, in words that name the file but nothing in it.
struct FileProblem {
    std::string reason;
    bool missing = false;  // nothing at the file's name
    bool locked = false;   // another holds the file locked: try again later
};

// The device's settings from <folder><address>.cfg, read by the dialog's
// store and rules, waiting `lockWait` at most for a lock that another holds.
// An address holding "/" names no file, as in the dialog.
std::variant<DeviceSettings, FileProblem> LoadSettingsOf(
    const std::string& folder, const std::string& address,
    std::chrono::milliseconds lockWait = kLockWait);

// Why the file at `path` gave no settings, from the store's error.
FileProblem FileProblemOf(const std::string& path, std::error_code error);

}  // namespace snmpcfg::fleet
