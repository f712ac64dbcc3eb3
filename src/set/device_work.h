#pragma once
// One device of a run up to its save: its file read, its record changed by
// the dialog's rules, and, where it is saved at once, its replacement
// written beside the file. This needs nothing from any other device, so a
// run does many devices at once, one on each core.

#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#include "set/changes.h"
#include "set/device_result.h"
#include "set/run_settings.h"
#include "settings/record/clock.h"
#include "settings/record/device_settings.h"
#include "settings/store/folder_files.h"
#include "settings/store/whole_file.h"

namespace snmpcfg::set {

// A device as far as it went on its own.
struct StartedDevice {
    SetResult result;                 // NotChanged and AlreadySet are its final result
    DeviceSettings record;            // a change that waits for its agent
    PreparedReplacement replacement;  // a change saved at once: written, not yet in place
    bool locked = false;              // another holds the file locked: nothing was done
    bool read = false;        // with candidates: `record` is the record as the file holds it
    bool fileExists = false;  // with `read`: else `record` holds no key, for --create
};

class DeviceWork {
public:
    // `changes`, `settings` and `clock` stay the caller's and outlive this.
    DeviceWork(const Changes& changes, const SetRunSettings& settings, const Clock& clock);

    // The device's file read and its record changed; a change that is saved
    // at once is written beside the file, which stays locked until it is in
    // place. A lock that another holds is waited for `lockWait` at most.
    // Safe to call from several threads at once. With candidates, the file
    // is only read: the record as it holds it is the device's `record`.
    // A file that is not to be handed secrets (OthersHolding) is not
    // changed; with --verify or candidates, before its agent is asked.
    StartedDevice Start(const std::string& address, std::chrono::milliseconds lockWait) const;

    // The record of a device that Start read, changed by `changes` (a
    // candidate's); nothing is written.
    StartedDevice Apply(const std::string& address, const StartedDevice& read,
                        const Changes& changes) const;

    // The save of `changes` whose agent answered `asked`: the file is read
    // again and locked, and the changes are made to the record as it stands
    // now, so that nothing saved meanwhile is lost. When the record that
    // this gives would ask its agent otherwise than `asked` was asked, the
    // device is not changed.
    StartedDevice Save(const std::string& address, const DeviceSettings& asked,
                       const Changes& changes, std::chrono::milliseconds lockWait) const;

    // A save's failure in the store's words, naming the file.
    std::string FileFailure(const std::string& address, std::error_code error) const;

private:
    struct Loaded;
    std::error_code Load(const std::string& address, bool forSave,
                         std::chrono::milliseconds lockWait, Loaded& loaded) const;
    StartedDevice Read(const std::string& address, const Loaded& loaded,
                       std::error_code readError) const;
    StartedDevice Change(const std::string& address, const Loaded& loaded,
                         std::error_code readError, const Changes& changes) const;
    StartedDevice Unasked(StartedDevice device, const Loaded& loaded) const;
    void Write(Loaded loaded, StartedDevice& device) const;

    const Changes& changes_;
    const SetRunSettings& settings_;
    const Clock& clock_;
    const FolderFiles files_;
};

// Marks the result as not changed, for the reason given.
void NotChanged(SetResult& result, std::string reason);

}  // namespace snmpcfg::set
