#include "set/device_work.h"

#include <exception>
#include <utility>

#include "check/device_list.h"
#include "settings/file_error.h"

namespace snmpcfg::set {

using Status = SetResult::Status;

struct DeviceWork::Loaded {
    HeldFile held;
    bool forSave = false;        // read for the save, and locked until it
    std::error_code unwritable;  // why it could not be read for the save
};

DeviceWork::DeviceWork(const Changes& changes, const SetRunSettings& settings, const Clock& clock)
    : changes_(changes), settings_(settings), clock_(clock), files_(settings.folder) {}

void NotChanged(SetResult& result, std::string reason) {
    result.status = Status::NotChanged;
    result.reason = std::move(reason);
    result.keys.clear();
}

StartedDevice DeviceWork::Start(const std::string& address) const {
    StartedDevice started;
    SetResult& result = started.result;
    result.address = address;
    result.dryRun = settings_.dryRun;
    DeviceSettings stored;
    Loaded loaded;
    // An address with a "/" names no file; the form refuses it in the dialog's words.
    if (AddressNamesSettingsFile(address)) {
        if (const std::error_code error = Load(address, loaded)) {
            const check::FileProblem problem = check::FileProblemOf(loaded.held.path, error);
            if (!problem.missing || !settings_.create) {
                NotChanged(result, problem.missing ? problem.reason + " (--create makes one)"
                                                   : problem.reason);
                return started;
            }
        } else {
            ParseDeviceSettings(loaded.held.bytes, stored);
        }
    }
    DeviceChange change = ChangeDevice(stored, settings_.folder, address, changes_, clock_);
    if (change.outcome == DeviceChange::Outcome::Refused) {
        NotChanged(result, std::move(change.reason));
        return started;
    }
    if (change.outcome == DeviceChange::Outcome::AlreadySet) {
        result.status = Status::AlreadySet;
        return started;
    }
    result.status = loaded.held.file.exists ? Status::Changed : Status::Created;
    result.keys = std::move(change.keys);
    if (settings_.dryRun) return started;
    if (settings_.verify) {
        started.record = std::move(change.record);  // saved once its agent answers
        return started;
    }
    if (auto failure = Write(address, change.record, std::move(loaded), started.replacement))
        NotChanged(result, std::move(*failure));
    return started;
}

// Reads the device's file. Where it is saved at once, it is read for the
// save and stays locked until then; a file that cannot be opened for a save
// (read-only, say) is still read, as a device that already holds the values
// needs no save.
std::error_code DeviceWork::Load(const std::string& address, Loaded& loaded) const {
    const std::string name = SettingsFilePath("", address);
    if (!settings_.dryRun && !settings_.verify) {
        const std::error_code error = files_.Read(name, Access::ReadWrite, loaded.held);
        loaded.forSave = !error || NewFileAt(loaded.held, error);
        if (loaded.forSave || error == std::errc::no_such_file_or_directory) return error;
        loaded.unwritable = error;
    }
    return files_.Read(name, Access::Read, loaded.held);
}

std::optional<std::string> DeviceWork::Prepare(const std::string& address,
                                               const DeviceSettings& record,
                                               PreparedReplacement& out) const {
    return Write(address, record, Loaded{}, out);
}

std::optional<std::string> DeviceWork::Write(const std::string& address,
                                             const DeviceSettings& record, Loaded loaded,
                                             PreparedReplacement& out) const {
    std::error_code error = loaded.unwritable;
    if (!error && !loaded.forSave) {
        error = files_.Read(SettingsFilePath("", address), Access::ReadWrite, loaded.held);
        if (NewFileAt(loaded.held, error)) error = {};
    }
    if (error) return FileFailure(address, error);
    try {
        PrepareDeviceSettings(record, std::move(loaded.held), out);
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return std::nullopt;
}

std::string DeviceWork::FileFailure(const std::string& address, std::error_code error) const {
    return SettingsFileError(SettingsFilePath(settings_.folder, address), error).what();
}

}  // namespace snmpcfg::set
