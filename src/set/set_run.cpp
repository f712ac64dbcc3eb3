#include "set/set_run.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "fleet/agent_plan.h"
#include "fleet/agent_queries.h"
#include "fleet/descriptor_budget.h"
#include "fleet/lock_wait.h"
#include "fleet/same_file.h"
#include "set/device_work.h"
#include "settings/record/save_batch.h"

namespace snmpcfg::set {

namespace {

using Status = SetResult::Status;
using std::chrono::milliseconds;

// A file that another holds locked is not waited for on the first try.
constexpr milliseconds kNoWait = fleet::LockWait::kFirstTry;

// Results that wait for an earlier device are held; a device is started only
// this far ahead of the first one not yet reported, so that memory stays
// bounded however many devices a run has.
std::size_t LookAhead(const SetRunSettings& settings) {
    return std::max<std::size_t>(2 * settings.batchSize + 1,
                                 static_cast<std::size_t>(settings.jobs) * 4);
}

fleet::QueryLimits Limits(const SetRunSettings& settings) {
    fleet::QueryLimits limits;
    limits.timeout =
        std::chrono::microseconds(static_cast<long long>(settings.timeoutSeconds * 1e6));
    limits.retries = settings.retries;
    return limits;
}

// The cores that read, change and write devices at once.
std::size_t Workers() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8); }

class Run {
public:
    Run(const std::vector<std::string>& addresses, const Changes& changes,
        const SetRunSettings& settings, const SetReport& report, const Clock& clock)
        : addresses_(addresses),
          settings_(settings),
          report_(report),
          work_(changes, settings, clock) {
        if (settings.verify) {
            queries_ = std::make_unique<fleet::AgentQueries>(
                Limits(settings), [this](std::size_t ticket, fleet::QueryOutcome outcome) {
                    Verified(ticket, std::move(outcome));
                });
        }
    }

    bool Go() {
        while (!Finished()) {
            StartMore();
            // A device that the next report waits for is made durable now.
            if (!batched_.empty() && (Pending() == 0 || Holds(batched_, reported_) ||
                                      Holds(renamed_, reported_) || stopped_)) {
                CommitBatch();
            } else if (!renamed_.empty() && (Holds(renamed_, reported_) || stopped_ || Idle())) {
                SyncRenamed();
            }
            Report();
            if (Finished()) break;
            if (Pending() > 0) {
                queries_->Wait();
            } else if (Stalled()) {
                RetryLocked();
            }
        }
        return notChanged_ == 0 && !stopped_;
    }

private:
    // A changed record on its way: to its agent, or into a save.
    struct Waiting {
        SetResult result;
        DeviceSettings record;
    };

    // A device whose file another held locked, to be tried again.
    struct Locked {
        std::size_t index;
        bool atSave;  // its agent has answered the record in `waiting_`
    };

    std::size_t Pending() const { return queries_ ? queries_->Pending() : 0; }

    static bool Holds(const std::vector<std::size_t>& devices, std::size_t index) {
        return std::find(devices.begin(), devices.end(), index) != devices.end();
    }

    bool InFlight() const { return Pending() > 0 || !batched_.empty() || !renamed_.empty(); }

    // Every device reported; or, once the output closed, everything begun made durable.
    bool Finished() const {
        if (stopped_) return !InFlight();
        return reported_ == addresses_.size();
    }

    bool Startable() const {
        return started_ < addresses_.size() &&
               (!queries_ || started_ < reported_ + LookAhead(settings_));
    }

    // No agent is asked and no device can start: what is in place is made
    // durable now, since no later batch will carry it.
    bool Idle() const { return Pending() == 0 && !Startable(); }

    // Nothing moves until the files that others held locked are tried again.
    bool Stalled() const {
        return !locked_.empty() && !InFlight() && !Startable() && !held_.contains(reported_);
    }

    void StartMore() {
        if (stopped_) return;
        if (!queries_) return StartNextBatch();
        const std::size_t window = LookAhead(settings_);
        // Devices whose agents are asked first start one at a time, as sockets free up.
        while (started_ < addresses_.size() && started_ < reported_ + window &&
               Pending() < static_cast<std::size_t>(settings_.jobs)) {
            const std::size_t index = started_++;
            Take(index, work_.Start(addresses_[index], kNoWait));
            if (batched_.size() >= settings_.batchSize) CommitBatch();
        }
    }

    // Devices saved at once go a batch at a time: while one batch is put in
    // place, the next is already being read, changed and written.
    void StartNextBatch() {
        if (started_ >= addresses_.size()) return;
        std::vector<StartedDevice> devices =
            next_.valid() ? next_.get() : StartDevices(started_, BatchAt(started_));
        const std::size_t after = started_ + devices.size();
        if (after < addresses_.size()) {
            next_ = std::async(std::launch::async,
                               [this, after] { return StartDevices(after, BatchAt(after)); });
        }
        for (StartedDevice& device : devices) Take(started_++, std::move(device));
    }

    std::size_t BatchAt(std::size_t first) const {
        return std::min(settings_.batchSize, addresses_.size() - first);
    }

    // Devices first to first + count - 1, each on its own, on every core.
    std::vector<StartedDevice> StartDevices(std::size_t first, std::size_t count) const {
        std::vector<StartedDevice> devices(count);
        const std::size_t workers = std::min(Workers(), count);
        std::vector<std::exception_ptr> failures(workers);
        const auto share = [&](std::size_t worker) {
            try {
                for (std::size_t i = worker; i < count; i += workers)
                    devices[i] = work_.Start(addresses_[first + i], kNoWait);
            } catch (...) {
                failures[worker] = std::current_exception();
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (std::size_t worker = 1; worker < workers; ++worker)
                helpers.emplace_back(share, worker);
            share(0);
        }  // every helper has finished here
        for (const std::exception_ptr& failure : failures) {
            if (failure) std::rethrow_exception(failure);
        }
        return devices;
    }

    void Take(std::size_t index, StartedDevice device) {
        if (device.locked && !lockWait_.Over()) return locked_.push_back({index, false});
        SetResult& result = device.result;
        const bool settled =
            result.status == Status::NotChanged || result.status == Status::AlreadySet;
        if (settled || (settings_.dryRun && !queries_)) return Hold(index, std::move(result));
        if (queries_) {
            waiting_.emplace(index, Waiting{std::move(result), std::move(device.record)});
            return Verify(index);
        }
        waiting_.emplace(index, Waiting{std::move(result), {}});
        Batch(index, std::move(device.replacement));
    }

    void Batch(std::size_t index, PreparedReplacement replacement) {
        batch_.Add(std::move(replacement));
        batched_.push_back(index);
    }

    void Verify(std::size_t index) {
        fleet::Plan plan = fleet::PlanCheck(waiting_.at(index).record);
        if (auto* unusable = std::get_if<fleet::Unusable>(&plan)) {
            return Verified(
                index,
                {fleet::Verdict::Unusable, "settings cannot be used: " + unusable->reason, {}, 0});
        }
        queries_->Start(index, std::get<fleet::AgentPlan>(std::move(plan)));
    }

    // A record that its agent answered is saved, or with --dry-run shown only.
    void Verified(std::size_t index, fleet::QueryOutcome outcome) {
        Waiting& waiting = waiting_.at(index);
        waiting.result.verdict = outcome.verdict;
        if (outcome.verdict != fleet::Verdict::Ok) {
            return Settle(index, "the agent does not answer the new settings: " + outcome.reason);
        }
        if (settings_.dryRun) return Settle(index, std::nullopt);
        SaveAnswered(index, kNoWait);
    }

    // The save of a device whose agent answered: the changes made again to
    // the record as it stands now.
    void SaveAnswered(std::size_t index, milliseconds lockWait) {
        Waiting& waiting = waiting_.at(index);
        StartedDevice device = work_.Save(addresses_[index], waiting.record, lockWait);
        if (device.locked && !lockWait_.Over()) return locked_.push_back({index, true});
        device.result.verdict = waiting.result.verdict;
        waiting.result = std::move(device.result);
        const Status status = waiting.result.status;
        if (status == Status::NotChanged || status == Status::AlreadySet)
            return Settle(index, std::nullopt);
        Batch(index, std::move(device.replacement));
    }

    // A device that goes no further: not changed for `failure`, or as it is.
    void Settle(std::size_t index, std::optional<std::string> failure) {
        SetResult result = std::move(waiting_.at(index).result);
        waiting_.erase(index);
        if (failure) NotChanged(result, std::move(*failure));
        Hold(index, std::move(result));
    }

    // The files that others held locked, tried again in the order given,
    // within the run's one wait for them.
    void RetryLocked() {
        std::vector<Locked> locked;
        locked.swap(locked_);
        for (const Locked& device : locked) {
            const milliseconds wait = lockWait_.Left();
            if (device.atSave) {
                SaveAnswered(device.index, wait);
            } else {
                Take(device.index, work_.Start(addresses_[device.index], wait));
            }
            if (batched_.size() >= settings_.batchSize) CommitBatch();
        }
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
            Fail(index, committed.errors[i]);
        }
        batched_.clear();
    }

    void SyncRenamed() { Durable(batch_.Sync()); }

    // The devices whose renames the last flush was to carry to disk.
    void Durable(std::error_code flushed) {
        for (const std::size_t index : renamed_) {
            if (flushed) {
                Fail(index, flushed);
                continue;
            }
            Settle(index, std::nullopt);
        }
        renamed_.clear();
    }

    void Fail(std::size_t index, std::error_code error) {
        Settle(index, work_.FileFailure(addresses_[index], error));
    }

    void Hold(std::size_t index, SetResult result) { held_.emplace(index, std::move(result)); }

    void Report() {
        for (auto next = held_.find(reported_); next != held_.end() && !stopped_;
             next = held_.find(reported_)) {
            if (next->second.status == Status::NotChanged) ++notChanged_;
            stopped_ = !report_.result(next->second);
            held_.erase(next);
            ++reported_;
            if (report_.progress && !stopped_)
                report_.progress(reported_, addresses_.size(), notChanged_);
        }
    }

    const std::vector<std::string>& addresses_;
    const SetRunSettings& settings_;
    const SetReport& report_;
    const DeviceWork work_;
    std::unique_ptr<fleet::AgentQueries> queries_;
    std::map<std::size_t, Waiting> waiting_;
    std::map<std::size_t, SetResult> held_;
    SaveBatch batch_;
    std::vector<std::size_t> batched_;  // the devices in batch_, in the order added
    std::vector<std::size_t> renamed_;  // in place, their renames not yet flushed
    std::vector<Locked> locked_;        // in the order given
    fleet::LockWait lockWait_;
    bool stopped_ = false;                          // the output closed
    std::future<std::vector<StartedDevice>> next_;  // the batch after the one taken last
    std::size_t started_ = 0;
    std::size_t reported_ = 0;
    std::size_t notChanged_ = 0;
};

}  // namespace

std::size_t BatchThatFits(int jobs) {
    constexpr std::size_t kSmallest = 16;
    constexpr std::size_t kLargest = 1024;
    // Three for a record of the batch being put in place, and three for
    // one of the batch being written meanwhile.
    constexpr std::size_t kPerRecord = 6;
    const int fitted =
        fleet::JobsThatFit(jobs + static_cast<int>(kLargest * kPerRecord), kOtherDescriptors);
    const std::size_t room =
        fitted > jobs ? static_cast<std::size_t>(fitted - jobs) / kPerRecord : 0;
    return std::clamp(room, kSmallest, kLargest);
}

bool RunSet(const std::vector<std::string>& addresses, const Changes& changes,
            const SetRunSettings& settings, const SetReport& report, const Clock& clock) {
    fleet::OncePerFile<SetResult> once(settings.folder, addresses);
    std::size_t told = 0;
    std::size_t notChanged = 0;
    SetReport files;
    files.result = [&](const SetResult& result) {
        return once.Reported(result, [&](const SetResult& line) {
            if (!report.result(line)) return false;
            if (line.status == Status::NotChanged) ++notChanged;
            if (report.progress) report.progress(++told, addresses.size(), notChanged);
            return true;
        });
    };
    return Run(once.Files(), changes, settings, files, clock).Go();
}

}  // namespace snmpcfg::set
