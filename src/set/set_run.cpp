#include "set/set_run.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <variant>

#include "check/agent_queries.h"
#include "check/check_plan.h"
#include "check/check_run.h"
#include "check/device_list.h"
#include "settings/file_error.h"
#include "settings/folder_files.h"
#include "settings/save_batch.h"

namespace snmpcfg::set {

namespace {

using Status = SetResult::Status;

// Results that wait for an earlier device are held; a device is started only
// this far ahead of the first one not yet reported, so that memory stays
// bounded however many devices a run has.
std::size_t LookAhead(const SetRunSettings& settings) {
    return std::max<std::size_t>(2 * settings.batchSize + 1,
                                 static_cast<std::size_t>(settings.jobs) * 4);
}

check::QueryLimits Limits(const SetRunSettings& settings) {
    check::QueryLimits limits;
    limits.timeout =
        std::chrono::microseconds(static_cast<long long>(settings.timeoutSeconds * 1e6));
    limits.retries = settings.retries;
    return limits;
}

class Run {
public:
    Run(const std::vector<std::string>& addresses, const Changes& changes,
        const SetRunSettings& settings, const SetReport& report, const Clock& clock)
        : addresses_(addresses), changes_(changes), settings_(settings), report_(report),
          clock_(clock), files_(settings.folder) {
        if (settings.verify) {
            queries_ = std::make_unique<check::AgentQueries>(
                Limits(settings),
                [this](std::size_t ticket, check::QueryOutcome outcome) {
                    Verified(ticket, std::move(outcome));
                });
        }
    }

    bool Go() {
        while (reported_ < addresses_.size()) {
            StartMore();
            // A device that the next report waits for is made durable now.
            if (!batched_.empty() && (Pending() == 0 || Holds(batched_, reported_) ||
                                      Holds(renamed_, reported_))) {
                CommitBatch();
            } else if (Holds(renamed_, reported_)) {
                SyncRenamed();
            }
            Report();
            if (reported_ < addresses_.size() && Pending() > 0) queries_->Wait();
        }
        return notChanged_ == 0;
    }

private:
    // A changed record on its way: to its agent, or into a save.
    struct Waiting {
        SetResult result;
        DeviceSettings record;
        HeldFile held;             // the device's file as it was read
        bool heldForSave = false;  // read for the save, and locked until it
        std::error_code unwritable;  // why it could not be read for the save
    };

    std::size_t Pending() const { return queries_ ? queries_->Pending() : 0; }

    static bool Holds(const std::vector<std::size_t>& devices, std::size_t index) {
        return std::find(devices.begin(), devices.end(), index) != devices.end();
    }

    void StartMore() {
        const std::size_t window = LookAhead(settings_);
        while (started_ < addresses_.size() && started_ < reported_ + window &&
               Pending() < static_cast<std::size_t>(settings_.jobs)) {
            Start(started_++);
            if (batched_.size() >= settings_.batchSize) CommitBatch();
        }
    }

    void Start(std::size_t index) {
        const std::string& address = addresses_[index];
        SetResult result;
        result.address = address;
        result.dryRun = settings_.dryRun;
        DeviceSettings stored;
        Waiting waiting;
        // An address with a "/" names no file; the form refuses it in the dialog's words.
        if (AddressNamesSettingsFile(address)) {
            if (const std::error_code error = Load(index, waiting)) {
                const check::FileProblem problem = check::FileProblemOf(waiting.held.path, error);
                if (!problem.missing) return NotChanged(index, std::move(result), problem.reason);
                if (!settings_.create)
                    return NotChanged(index, std::move(result), problem.reason + " (--create makes one)");
            } else {
                ParseDeviceSettings(waiting.held.bytes, stored);
            }
        }
        DeviceChange change = ChangeDevice(stored, settings_.folder, address, changes_, clock_);
        if (change.outcome == DeviceChange::Outcome::Refused)
            return NotChanged(index, std::move(result), change.reason);
        if (change.outcome == DeviceChange::Outcome::AlreadySet) {
            result.status = Status::AlreadySet;
            return Hold(index, std::move(result));
        }
        result.status = waiting.held.file.exists ? Status::Changed : Status::Created;
        if (!waiting.heldForSave) waiting.held = HeldFile{};  // not kept open while the agent answers
        result.keys = std::move(change.keys);
        waiting.result = std::move(result);
        waiting.record = std::move(change.record);
        waiting_.emplace(index, std::move(waiting));
        if (!queries_) return Ready(index);
        Verify(index);
    }

    // Reads the device's file. Where it is saved at once, it is read for
    // the save and stays locked until then; a file that cannot be opened
    // for a save (read-only, say) is still read, as a device that already
    // holds the values needs no save.
    std::error_code Load(std::size_t index, Waiting& waiting) const {
        const std::string name = FileName(index);
        if (!settings_.dryRun && !queries_) {
            const std::error_code error = files_.Read(name, Access::ReadWrite, waiting.held);
            waiting.heldForSave = !error || NewFileAt(waiting.held, error);
            if (waiting.heldForSave || error == std::errc::no_such_file_or_directory) return error;
            waiting.unwritable = error;
        }
        return files_.Read(name, Access::Read, waiting.held);
    }

    std::string FileName(std::size_t index) const {
        return SettingsFilePath("", addresses_[index]);
    }

    void Verify(std::size_t index) {
        check::Plan plan = check::PlanCheck(waiting_.at(index).record);
        if (auto* unusable = std::get_if<check::Unusable>(&plan)) {
            return Verified(index, {check::Verdict::Unusable,
                                    "settings cannot be used: " + unusable->reason, {}, 0});
        }
        queries_->Start(index, std::get<check::AgentPlan>(std::move(plan)));
    }

    void Verified(std::size_t index, check::QueryOutcome outcome) {
        Waiting& waiting = waiting_.at(index);
        waiting.result.verdict = outcome.verdict;
        if (outcome.verdict == check::Verdict::Ok) return Ready(index);
        SetResult result = std::move(waiting.result);
        waiting_.erase(index);
        NotChanged(index, std::move(result), "the agent does not answer the new settings: " + outcome.reason);
    }

    // A changed record that may be saved: into the batch, or shown only.
    void Ready(std::size_t index) {
        Waiting& waiting = waiting_.at(index);
        if (settings_.dryRun) {
            SetResult result = std::move(waiting.result);
            waiting_.erase(index);
            return Hold(index, std::move(result));
        }
        std::error_code error = waiting.unwritable;
        if (!error && !waiting.heldForSave) {
            // Read again for the save: the agent's answer may have taken a while.
            error = files_.Read(FileName(index), Access::ReadWrite, waiting.held);
            if (NewFileAt(waiting.held, error)) error = {};
        }
        try {
            if (!error) {
                batch_.Add(waiting.record, std::move(waiting.held));
                batched_.push_back(index);
                return;
            }
        } catch (const std::exception& failure) {
            SetResult result = std::move(waiting.result);
            waiting_.erase(index);
            return NotChanged(index, std::move(result), failure.what());
        }
        SetResult result = std::move(waiting.result);
        waiting_.erase(index);
        NotChanged(index, std::move(result), FileFailure(index, error));
    }

    // The batch's replacements go in place; the devices of the batch before
    // are done once the flush that this commit begins with has carried their renames.
    void CommitBatch() {
        const SaveBatch::Committed committed = batch_.Commit();
        Durable(committed.earlier);
        for (std::size_t i = 0; i < batched_.size(); ++i) {
            const std::size_t index = batched_[i];
            if (!committed.errors[i]) {
                renamed_.push_back(index);
                continue;
            }
            SetResult result = std::move(waiting_.at(index).result);
            waiting_.erase(index);
            NotChanged(index, std::move(result), FileFailure(index, committed.errors[i]));
        }
        batched_.clear();
    }

    void SyncRenamed() { Durable(batch_.Sync()); }

    // The devices whose renames the last flush was to carry to disk.
    void Durable(std::error_code flushed) {
        for (const std::size_t index : renamed_) {
            SetResult result = std::move(waiting_.at(index).result);
            waiting_.erase(index);
            if (flushed) {
                NotChanged(index, std::move(result), FileFailure(index, flushed));
            } else {
                Hold(index, std::move(result));
            }
        }
        renamed_.clear();
    }

    std::string FileFailure(std::size_t index, std::error_code error) const {
        return SettingsFileError(SettingsFilePath(settings_.folder, addresses_[index]), error).what();
    }

    void NotChanged(std::size_t index, SetResult result, std::string reason) {
        result.status = Status::NotChanged;
        result.reason = std::move(reason);
        result.keys.clear();
        Hold(index, std::move(result));
    }

    void Hold(std::size_t index, SetResult result) { held_.emplace(index, std::move(result)); }

    void Report() {
        for (auto next = held_.find(reported_); next != held_.end(); next = held_.find(reported_)) {
            if (next->second.status == Status::NotChanged) ++notChanged_;
            report_.result(next->second);
            held_.erase(next);
            ++reported_;
            if (report_.progress) report_.progress(reported_, addresses_.size(), notChanged_);
        }
    }

    const std::vector<std::string>& addresses_;
    const Changes& changes_;
    const SetRunSettings& settings_;
    const SetReport& report_;
    const Clock& clock_;
    const FolderFiles files_;
    std::unique_ptr<check::AgentQueries> queries_;
    std::map<std::size_t, Waiting> waiting_;
    std::map<std::size_t, SetResult> held_;
    SaveBatch batch_;
    std::vector<std::size_t> batched_;  // the devices in batch_, in the order added
    std::vector<std::size_t> renamed_;  // in place, their renames not yet flushed
    std::size_t started_ = 0;
    std::size_t reported_ = 0;
    std::size_t notChanged_ = 0;
};

}  // namespace

std::size_t BatchThatFits(int jobs) {
    constexpr std::size_t kSmallest = 16;
    constexpr std::size_t kLargest = 1024;
    constexpr std::size_t kPerRecord = 3;
    const int fitted = check::JobsThatFit(jobs + static_cast<int>(kLargest * kPerRecord),
                                          kOtherDescriptors);
    const std::size_t room = fitted > jobs ? static_cast<std::size_t>(fitted - jobs) / kPerRecord : 0;
    return std::clamp(room, kSmallest, kLargest);
}

bool RunSet(const std::vector<std::string>& addresses, const Changes& changes,
            const SetRunSettings& settings, const SetReport& report, const Clock& clock) {
    return Run(addresses, changes, settings, report, clock).Go();
}

}  // namespace snmpcfg::set
