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

#include "check/agent_queries.h"
#include "check/check_plan.h"
#include "check/check_run.h"
#include "set/device_work.h"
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

// The cores that read, change and write devices at once.
std::size_t Workers() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8); }

class Run {
public:
    Run(const std::vector<std::string>& addresses, const Changes& changes,
        const SetRunSettings& settings, const SetReport& report, const Clock& clock)
        : addresses_(addresses), settings_(settings), report_(report),
          work_(changes, settings, clock) {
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
    };

    std::size_t Pending() const { return queries_ ? queries_->Pending() : 0; }

    static bool Holds(const std::vector<std::size_t>& devices, std::size_t index) {
        return std::find(devices.begin(), devices.end(), index) != devices.end();
    }

    void StartMore() {
        if (!queries_) return StartNextBatch();
        const std::size_t window = LookAhead(settings_);
        // Devices whose agents are asked first start one at a time, as sockets free up.
        while (started_ < addresses_.size() && started_ < reported_ + window &&
               Pending() < static_cast<std::size_t>(settings_.jobs)) {
            Take(started_, std::move(StartDevices(started_, 1).front()));
            ++started_;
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
                    devices[i] = work_.Start(addresses_[first + i]);
            } catch (...) {
                failures[worker] = std::current_exception();
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (std::size_t worker = 1; worker < workers; ++worker) helpers.emplace_back(share, worker);
            share(0);
        }  // every helper has finished here
        for (const std::exception_ptr& failure : failures) {
            if (failure) std::rethrow_exception(failure);
        }
        return devices;
    }

    void Take(std::size_t index, StartedDevice device) {
        SetResult& result = device.result;
        const bool settled = result.status == Status::NotChanged || result.status == Status::AlreadySet;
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
        check::Plan plan = check::PlanCheck(waiting_.at(index).record);
        if (auto* unusable = std::get_if<check::Unusable>(&plan)) {
            return Verified(index, {check::Verdict::Unusable,
                                    "settings cannot be used: " + unusable->reason, {}, 0});
        }
        queries_->Start(index, std::get<check::AgentPlan>(std::move(plan)));
    }

    // A record that its agent answered is saved, or with --dry-run shown only.
    void Verified(std::size_t index, check::QueryOutcome outcome) {
        Waiting& waiting = waiting_.at(index);
        waiting.result.verdict = outcome.verdict;
        std::optional<std::string> failure;
        PreparedReplacement replacement;
        if (outcome.verdict != check::Verdict::Ok) {
            failure = "the agent does not answer the new settings: " + outcome.reason;
        } else if (!settings_.dryRun) {
            failure = work_.Prepare(addresses_[index], waiting.record, replacement);
        }
        if (!failure && !settings_.dryRun) return Batch(index, std::move(replacement));
        SetResult result = std::move(waiting.result);
        waiting_.erase(index);
        if (failure) NotChanged(result, std::move(*failure));
        Hold(index, std::move(result));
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
            Hold(index, std::move(waiting_.at(index).result));
            waiting_.erase(index);
        }
        renamed_.clear();
    }

    void Fail(std::size_t index, std::error_code error) {
        SetResult result = std::move(waiting_.at(index).result);
        waiting_.erase(index);
        NotChanged(result, work_.FileFailure(addresses_[index], error));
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
    const SetRunSettings& settings_;
    const SetReport& report_;
    const DeviceWork work_;
    std::unique_ptr<check::AgentQueries> queries_;
    std::map<std::size_t, Waiting> waiting_;
    std::map<std::size_t, SetResult> held_;
    SaveBatch batch_;
    std::vector<std::size_t> batched_;  // the devices in batch_, in the order added
    std::vector<std::size_t> renamed_;  // in place, their renames not yet flushed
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
