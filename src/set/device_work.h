#pragma once
// One device of a run up to its save: its file read, its record changed by
// the dialog's rules, and, where it is saved at once, its replacement
// written beside the file. This needs nothing from any other device, so a
// run does many devices at once, one on each core.

#include <optional>
#include <string>
#include <system_error>

#include "set/changes.h"
#include "set/set_run.h"
#include "settings/clock.h"
#include "settings/device_settings.h"
#include "settings/folder_files.h"
#include "settings/whole_file.h"

namespace snmpcfg::set {

// A device as far as it went on its own.
struct StartedDevice {
    SetResult result;                 // NotChanged and AlreadySet are its final result
    DeviceSettings record;            // a change that waits for its agent
    PreparedReplacement replacement;  // a change saved at once: written, not yet in place
};

class DeviceWork {
public:
    // `changes`, `settings` and `clock` stay the caller's and outlive this.
    DeviceWork(const Changes& changes, const SetRunSettings& settings, const Clock& clock);

    // Safe to call from several threads at once.
    StartedDevice Start(const std::string& address) const;

    // Writes the record's replacement beside the device's file, read again
    // for the save; why it cannot, if it cannot.
    std::optional<std::string> Prepare(const std::string& address, const DeviceSettings& record,
                                       PreparedReplacement& out) const;

    // A save's failure in the store's words, naming the file.
    std::string FileFailure(const std::string& address, std::error_code error) const;

private:
    struct Loaded;
    std::error_code Load(const std::string& address, Loaded& loaded) const;
    std::optional<std::string> Write(const std::string& address, const DeviceSettings& record,
                                     Loaded loaded, PreparedReplacement& out) const;

    const Changes& changes_;
    const SetRunSettings& settings_;
    const Clock& clock_;
    const FolderFiles files_;
};

// Marks the result as not changed, for the reason given.
void NotChanged(SetResult& result, std::string reason);

}  // namespace snmpcfg::set
