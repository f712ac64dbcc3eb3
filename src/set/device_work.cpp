#include "set/device_work.h"

#include <exception>
#include <utility>

#include "fleet/agent_plan.h"
#include "fleet/device_list.h"
#include "settings/store/file_error.h"

namespace snmpcfg::set {

using Status = SetResult::Status;

struct DeviceWork::Loaded {
    HeldFile held;
    bool forSave = false;  // read for the save, and locked until it
    // Why it may not be saved: it could not be read for the save, or it is
    // not to be handed secrets (OthersHolding).
    std::error_code unwritable;
};

namespace {

bool ChangePending(const StartedDevice& device) {
    const Status status = device.result.status;
    return !device.locked && (status == Status::Changed || status == Status::Created);
}

// Whether two records would have their agent asked alike.
bool AskedAlike(const DeviceSettings& a, const DeviceSettings& b) {
    const fleet::Plan planA = fleet::PlanCheck(a);
    const fleet::Plan planB = fleet::PlanCheck(b);
    const auto* agentA = std::get_if<fleet::AgentPlan>(&planA);
    const auto* agentB = std::get_if<fleet::AgentPlan>(&planB);
    return agentA && agentB && *agentA == *agentB;
}

}  // namespace

DeviceWork::DeviceWork(const Changes& changes, const SetRunSettings& settings, const Clock& clock)
    : changes_(changes), settings_(settings), clock_(clock), files_(settings.folder) {}

void NotChanged(SetResult& result, std::string reason) {
    result.status = Status::NotChanged;
    result.reason = std::move(reason);
    result.keys.clear();
}

StartedDevice DeviceWork::Start(const std::string& address,
                                std::chrono::milliseconds lockWait) const {
    const bool candidates = !settings_.candidates.empty();
    // A dry run opens the file as a save would, to tell of one it could not make.
    const bool forSave = !settings_.verify && !candidates;
    Loaded loaded;
    const std::error_code error = Load(address, forSave, lockWait, loaded);
    if (candidates) return Unasked(Read(address, loaded, error), loaded);
    StartedDevice device = Change(address, loaded, error, changes_);
    if (!ChangePending(device)) return device;
    if (settings_.verify)
        return Unasked(std::move(device), loaded);  // saved once its agent answers
    Write(std::move(loaded), device);
    return device;
}

// A file that is not to be handed secrets is not saved, so its agent is not
// asked them either: the file would choose whom they are sent to.
StartedDevice DeviceWork::Unasked(StartedDevice device, const Loaded& loaded) const {
    if (loaded.unwritable != FileError::OthersFile && loaded.unwritable != FileError::OthersLink)
        return device;
    device.read = false;
    NotChanged(device.result, FileFailure(device.result.address, loaded.unwritable));
    return device;
}

StartedDevice DeviceWork::Save(const std::string& address, const DeviceSettings& asked,
                               const Changes& changes, std::chrono::milliseconds lockWait) const {
    Loaded loaded;
    StartedDevice device = Change(address, loaded, Load(address, true, lockWait, loaded), changes);
    if (!ChangePending(device)) return device;
    if (!AskedAlike(device.record, asked)) {
        NotChanged(device.result,
                   "the settings file changed while its agent was asked; run again to try the "
                   "settings it holds now");
        return device;
    }
    Write(std::move(loaded), device);
    return device;
}

// The record as the file holds it, or no key where there is no file and
// --create lets one be made; or why the device goes no further.
StartedDevice DeviceWork::Read(const std::string& address, const Loaded& loaded,
                               std::error_code readError) const {
    StartedDevice device;
    SetResult& result = device.result;
    result.address = address;
    result.dryRun = settings_.dryRun;
    if (readError == FileError::Locked) {
        device.locked = true;
        NotChanged(result, FileFailure(address, readError));
        return device;
    }
    // An address with a "/" names no file; the form refuses it in the dialog's words.
    if (AddressNamesSettingsFile(address)) {
        if (readError) {
            const fleet::FileProblem problem = fleet::FileProblemOf(loaded.held.path, readError);
            if (!problem.missing || !settings_.create) {
                NotChanged(result, problem.missing ? problem.reason + " (--create makes one)"
                                                   : problem.reason);
                return device;
            }
        } else {
            ParseDeviceSettings(loaded.held.bytes, device.record);
        }
    }
    device.read = true;
    device.fileExists = loaded.held.file.exists;
    return device;
}

StartedDevice DeviceWork::Apply(const std::string& address, const StartedDevice& read,
                                const Changes& changes) const {
    StartedDevice device;
    SetResult& result = device.result;
    result.address = address;
    result.dryRun = settings_.dryRun;
    DeviceChange change = ChangeDevice(read.record, settings_.folder, address, changes, clock_);
    if (change.outcome == DeviceChange::Outcome::Refused) {
        NotChanged(result, std::move(change.reason));
        return device;
    }
    if (change.outcome == DeviceChange::Outcome::AlreadySet) {
        result.status = Status::AlreadySet;
        return device;
    }
    // The dialog would save a file for "010.1.1.1" too, whose box refuses it:
    // --create makes one only for an address that the box holds as well.
    if (!read.fileExists && !change.addressComplaint.empty()) {
        NotChanged(result,
                   "no file is made for an address that the dialog's address box refuses: " +
                       change.addressComplaint);
        return device;
    }
    result.status = read.fileExists ? Status::Changed : Status::Created;
    result.keys = std::move(change.keys);
    device.record = std::move(change.record);
    return device;
}

// The record as the file holds it, changed; `device.record` holds the change.
StartedDevice DeviceWork::Change(const std::string& address, const Loaded& loaded,
                                 std::error_code readError, const Changes& changes) const {
    StartedDevice read = Read(address, loaded, readError);
    if (!read.read) return read;
    return Apply(address, read, changes);
}

// Reads the device's file. Where it is read for a save it stays locked
// until then; a file that cannot be opened for a save (read-only, say) is
// still read, as a device that already holds the values needs no save.
std::error_code DeviceWork::Load(const std::string& address, bool forSave,
                                 std::chrono::milliseconds lockWait, Loaded& loaded) const {
    if (!AddressNamesSettingsFile(address)) return {};
    const std::string name = SettingsFilePath("", address);
    std::error_code error;
    if (forSave) {
        error = files_.Read(name, Access::ReadWrite, loaded.held, lockWait);
        loaded.forSave = !error || NewFileAt(loaded.held, error);
        if (!loaded.forSave && error != std::errc::no_such_file_or_directory &&
            error != FileError::Locked) {
            loaded.unwritable = error;
            error = files_.Read(name, Access::Read, loaded.held, lockWait);
        }
    } else {
        error = files_.Read(name, Access::Read, loaded.held, lockWait);
    }
    if (error) return error;
    if (const std::error_code others = OthersHolding(loaded.held)) {
        loaded.forSave = false;
        loaded.unwritable = others;
    }
    return {};
}

void DeviceWork::Write(Loaded loaded, StartedDevice& device) const {
    const std::string& address = device.result.address;
    if (loaded.unwritable)
        return NotChanged(device.result, FileFailure(address, loaded.unwritable));
    if (settings_.dryRun) return;
    files_.RemoveLeftTemporaries(loaded.held);
    try {
        PrepareDeviceSettings(device.record, std::move(loaded.held), device.replacement);
    } catch (const std::exception& failure) {
        NotChanged(device.result, failure.what());
    }
}

std::string DeviceWork::FileFailure(const std::string& address, std::error_code error) const {
    return SettingsFileError(SettingsFilePath(settings_.folder, address), error).what();
}

}  // namespace snmpcfg::set
