#include "set/set_run.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <variant>

#include "fleet/agent_plan.h"
#include "fleet/descriptor_budget.h"
#include "fleet/in_order.h"
#include "fleet/lock_wait.h"
#include "fleet/same_file.h"
#include "set/candidate_trial.h"
#include "set/device_work.h"
#include "settings/record/save_batch.h"

namespace snmpcfg::set {

namespace {

using Status = SetResult::Status;
using std::chrono::milliseconds;

// The descriptors of a run, for LimitsThatFit. A record holds three from its
// read until its batch is put in place: the file, locked; its replacement;
// and the folder that a link led to. The moment that a thread reads or
// lists something for it costs no more than that. While its batch is put in
// place, two more: a handle on the folder or file system to flush for this
// batch's renames, and one for the batch before's, until that flush.
constexpr int kPerRecord = 3;
constexpr int kPerCommitted = kPerRecord + 2;
// The settings folder, and a folder being flushed.
constexpr int kRunOwn = 2;
// Room for a file that the SNMP library opens of its own beside its sockets
// (its configuration).
constexpr int kAgentsOwn = 1;
constexpr std::size_t kLargestBatch = 1024;

// A file that another holds locked is not waited for on the first try.
constexpr milliseconds kNoWait = fleet::LockWait::kFirstTry;

// Where a device of a run stands. A device is Queued until it starts and
// Done once its result waits for the report; in between it is in exactly
// one of the stages that the run keeps for it.
enum class Stage {
    Queued,
    Locked,   // another held its file locked: tried again once nothing else moves
    Asking,   // its agent is asked the changed record
    Batched,  // its replacement is written, in the batch that goes in place next
    Renamed,  // in place; the flush that carries its rename is still to come
    Done,
};
constexpr std::size_t kStages = static_cast<std::size_t>(Stage::Done) + 1;

// The moves a device may make; every other is a fault of the run.
constexpr bool Allowed(Stage from, Stage to) {
    switch (from) {
        case Stage::Queued:
        case Stage::Locked: return to != Stage::Queued && to != Stage::Renamed;
        case Stage::Asking: return to == Stage::Locked || to == Stage::Batched || to == Stage::Done;
        case Stage::Batched: return to == Stage::Renamed || to == Stage::Done;
        case Stage::Renamed: return to == Stage::Done;
        case Stage::Done: return false;
    }
    return false;
}

// Results that wait for an earlier device are held; a device is started only
// this far ahead of the first one not yet reported, so that memory stays
// bounded however many devices a run has.
std::size_t LookAhead(const SetRunSettings& settings) {
    return std::max<std::size_t>(2 * settings.batchSize + 1,
                                 static_cast<std::size_t>(settings.jobs) * 4);
}

// The cores that read, change and write devices at once.
std::size_t Workers() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8); }

// Each device of `addresses` started on its own, on every core.
std::vector<StartedDevice> StartDevices(const DeviceWork& work,
                                        std::span<const std::string> addresses) {
    const std::size_t count = addresses.size();
    std::vector<StartedDevice> devices(count);
    const std::size_t workers = std::min(Workers(), count);
    std::vector<std::exception_ptr> failures(workers);
    const auto share = [&](std::size_t worker) {
        try {
            for (std::size_t i = worker; i < count; i += workers)
                devices[i] = work.Start(addresses[i], kNoWait);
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

class Run {
public:
    Run(const std::vector<std::string>& addresses, const Changes& changes,
        const SetRunSettings& settings, const SetReport& report, const Clock& clock,
        const fleet::QueryEngineMaker& engine)
        : addresses_(addresses),
          settings_(settings),
          report_(report),
          changes_(changes),
          work_(changes, settings, clock),
          rules_{work_, settings.candidates, settings.replaceWorking} {
        if (!settings.verify && settings.candidates.empty()) return;
        queries_ = fleet::MakeQueryEngine(
            engine, fleet::QueryLimitsOf(settings.timeoutSeconds, settings.retries),
            [this](std::size_t ticket, fleet::QueryOutcome outcome) {
                Verified(ticket, std::move(outcome));
            });
    }

    bool Go() {
        while (!Finished()) {
            assert(!queries_ || queries_->Pending() == Count(Stage::Asking));
            StartMore();
            // A device that the next report waits for is made durable now.
            if (Count(Stage::Batched) > 0 && (Count(Stage::Asking) == 0 || NextIs(Stage::Batched) ||
                                              NextIs(Stage::Renamed) || stopped_)) {
                CommitBatch();
            } else if (Count(Stage::Renamed) > 0 &&
                       (NextIs(Stage::Renamed) || stopped_ || Idle())) {
                Durable(batch_.Sync());
            }
            Report();
            if (Finished()) break;
            if (Count(Stage::Asking) > 0) {
                queries_->Wait();
            } else if (Stalled()) {
                RetryLocked();
            }
        }
        return notChanged_ == 0 && !stopped_;
    }

private:
    // A started device that is not Done.
    struct Device {
        Stage stage = Stage::Queued;
        SetResult result;
        DeviceSettings record;  // Asking: the changed record its agent is asked
        bool answered = false;  // Locked: its agent answered `record`, the save is to come
        std::size_t slot = 0;   // Batched: its place in the batch
        std::optional<CandidateTrial> trial;  // with candidates, from its start to its save
    };

    // --- the stages: every move of a device goes through Enter or Finish ---

    Device& Enter(std::size_t index, Stage to) {
        auto [place, added] = devices_.try_emplace(index);
        Device& device = place->second;
        assert(Allowed(device.stage, to) && to != Stage::Done);
        if (!added) --count_[Ordinal(device.stage)];
        ++count_[Ordinal(to)];
        device.stage = to;
        return device;
    }

    // The device's result waits for the report.
    void Finish(std::size_t index, SetResult result) {
        if (const auto device = devices_.find(index); device != devices_.end()) {
            assert(Allowed(device->second.stage, Stage::Done));
            --count_[Ordinal(device->second.stage)];
            devices_.erase(device);
        }
        results_.Hold(index, std::move(result));
    }

    static std::size_t Ordinal(Stage stage) { return static_cast<std::size_t>(stage); }

    std::size_t Count(Stage stage) const { return count_[Ordinal(stage)]; }

    Stage StageOf(std::size_t index) const {
        if (index >= started_) return Stage::Queued;
        const auto device = devices_.find(index);
        return device == devices_.end() ? Stage::Done : device->second.stage;
    }

    bool NextIs(Stage stage) const { return StageOf(Reported()) == stage; }

    // The devices in `stage`, in the order given.
    std::vector<std::size_t> InStage(Stage stage) const {
        std::vector<std::size_t> indexes;
        for (const auto& [index, device] : devices_) {
            if (device.stage == stage) indexes.push_back(index);
        }
        return indexes;
    }

    // --- when the run moves on ---

    std::size_t Reported() const { return results_.Reported(); }

    bool InFlight() const {
        return Count(Stage::Asking) + Count(Stage::Batched) + Count(Stage::Renamed) > 0;
    }

    // Every device reported; or, once the output closed, everything begun made durable.
    bool Finished() const {
        if (stopped_) return !InFlight();
        return Reported() == addresses_.size();
    }

    bool Startable() const {
        return started_ < addresses_.size() &&
               (!queries_ || started_ < Reported() + LookAhead(settings_));
    }

    // No agent is asked and no device can start: what is in place is made
    // durable now, since no later batch will carry it.
    bool Idle() const { return Count(Stage::Asking) == 0 && !Startable(); }

    // Nothing moves until the files that others held locked are tried again.
    bool Stalled() const {
        return Count(Stage::Locked) > 0 && !InFlight() && !Startable() &&
               !results_.Holds(Reported());
    }

    // --- starting devices ---

    void StartMore() {
        if (stopped_) return;
        if (!queries_) return StartNextBatch();
        const std::size_t window = LookAhead(settings_);
        // Devices whose agents are asked first start one at a time, as sockets free up.
        while (started_ < addresses_.size() && started_ < Reported() + window &&
               Count(Stage::Asking) < static_cast<std::size_t>(settings_.jobs)) {
            const std::size_t index = started_++;
            Take(index, work_.Start(addresses_[index], kNoWait));
        }
    }

    // Devices saved at once go a batch at a time: while one batch is put in
    // place, the next is already being read, changed and written.
    void StartNextBatch() {
        if (started_ >= addresses_.size()) return;
        std::vector<StartedDevice> devices =
            next_.valid() ? next_.get() : StartDevices(work_, BatchAt(started_));
        const std::size_t after = started_ + devices.size();
        if (after < addresses_.size() && settings_.overlap)
            next_ = std::async(std::launch::async, StartDevices, std::cref(work_), BatchAt(after));
        for (StartedDevice& device : devices) Take(started_++, std::move(device));
    }

    std::span<const std::string> BatchAt(std::size_t first) const {
        return std::span<const std::string>(addresses_)
            .subspan(first, std::min(settings_.batchSize, addresses_.size() - first));
    }

    // A device as far as it went on its own: done, on to its agent, or on to its save.
    void Take(std::size_t index, StartedDevice started) {
        if (started.locked && !lockWait_.Over()) {
            Enter(index, Stage::Locked).answered = false;
            return;
        }
        if (!settings_.candidates.empty()) return Try(index, std::move(started));
        const Status status = started.result.status;
        if (status == Status::NotChanged || status == Status::AlreadySet ||
            (settings_.dryRun && !queries_)) {
            return Finish(index, std::move(started.result));
        }
        if (!queries_)
            return Batch(index, std::move(started.result), std::move(started.replacement));
        Device& device = Enter(index, Stage::Asking);
        device.result = std::move(started.result);
        device.record = std::move(started.record);
        Ask(index, device.record);
    }

    void Ask(std::size_t index, const DeviceSettings& record) {
        fleet::Plan plan = fleet::PlanCheck(record);
        if (auto* unusable = std::get_if<fleet::Unusable>(&plan)) {
            return Verified(
                index,
                {fleet::Verdict::Unusable, "settings cannot be used: " + unusable->reason, {}, 0});
        }
        queries_->Start(index, std::get<fleet::AgentPlan>(std::move(plan)));
    }

    // A device whose file was read goes through its candidates.
    void Try(std::size_t index, StartedDevice started) {
        if (!started.read) return Finish(index, std::move(started.result));
        Device& device = Enter(index, Stage::Asking);
        device.trial.emplace(addresses_[index], std::move(started));
        Step(index, device.trial->Begin(rules_));
    }

    void Step(std::size_t index, TrialStep step) {
        Device& device = devices_.at(index);
        switch (step.kind) {
            case TrialStep::Kind::Ask: return queries_->Start(index, std::move(step.plan));
            case TrialStep::Kind::AnswersSaved:
            case TrialStep::Kind::Settled: return Finish(index, std::move(device.trial->Result()));
            case TrialStep::Kind::Answered: break;
        }
        device.result = std::move(device.trial->Result());
        device.record = device.trial->Record();
        SaveAnswered(index, kNoWait);
    }

    // A record that its agent answered is saved, or with --dry-run checked and shown only.
    void Verified(std::size_t index, fleet::QueryOutcome outcome) {
        Device& device = devices_.at(index);
        assert(device.stage == Stage::Asking);
        if (device.trial) return Step(index, device.trial->Heard(rules_, outcome));
        device.result.verdict = outcome.verdict;
        if (outcome.verdict != fleet::Verdict::Ok) {
            return Settle(index, "the agent does not answer the new settings: " + outcome.reason);
        }
        SaveAnswered(index, kNoWait);
    }

    // The save of a device whose agent answered: the changes made again to
    // the record as it stands now.
    void SaveAnswered(std::size_t index, milliseconds lockWait) {
        Device& device = devices_.at(index);
        const Changes& changes = device.trial ? device.trial->ChangesAsked(rules_) : changes_;
        StartedDevice saved = work_.Save(addresses_[index], device.record, changes, lockWait);
        if (saved.locked && !lockWait_.Over()) {
            Enter(index, Stage::Locked).answered = true;
            return;
        }
        saved.result.verdict = device.result.verdict;
        saved.result.candidate = std::move(device.result.candidate);
        saved.result.tries = std::move(device.result.tries);
        device.result = std::move(saved.result);
        const Status status = device.result.status;
        if (status == Status::NotChanged || status == Status::AlreadySet || settings_.dryRun)
            return Settle(index, std::nullopt);
        Batch(index, std::move(device.result), std::move(saved.replacement));
    }

    // The files that others held locked, tried again in the order given,
    // within the run's one wait for them.
    void RetryLocked() {
        for (const std::size_t index : InStage(Stage::Locked)) {
            const milliseconds wait = lockWait_.Left();
            if (devices_.at(index).answered) {
                SaveAnswered(index, wait);
            } else {
                Take(index, work_.Start(addresses_[index], wait));
            }
        }
    }

    // --- saving ---

    // A full batch goes in place at once, however its devices came (agents
    // that answer together among them): each holds descriptors until then.
    void Batch(std::size_t index, SetResult result, PreparedReplacement replacement) {
        Device& device = Enter(index, Stage::Batched);
        device.result = std::move(result);
        device.slot = batch_.Add(std::move(replacement));
        if (Count(Stage::Batched) >= settings_.batchSize) CommitBatch();
    }

    // The batch's replacements go in place; the devices of the batch before
    // are done once the flush that this commit begins with has carried their renames.
    void CommitBatch() {
        const SaveBatch::Committed committed = batch_.Commit();
        Durable(committed.earlier);
        for (const std::size_t index : InStage(Stage::Batched)) {
            const std::error_code error = committed.errors.at(devices_.at(index).slot);
            if (error) {
                Fail(index, error);
            } else {
                Enter(index, Stage::Renamed);
            }
        }
    }

    // The devices whose renames the last flush was to carry to disk. Where
    // it failed, their new records are in place all the same.
    void Durable(std::error_code flushed) {
        for (const std::size_t index : InStage(Stage::Renamed)) {
            if (flushed) {
                SetResult& result = devices_.at(index).result;
                result.status = Status::NotDurable;
                result.reason = work_.FileFailure(addresses_[index], flushed);
            }
            Settle(index, std::nullopt);
        }
    }

    void Fail(std::size_t index, std::error_code error) {
        Settle(index, work_.FileFailure(addresses_[index], error));
    }

    // A device that goes no further: not changed for `failure`, or as it is.
    void Settle(std::size_t index, std::optional<std::string> failure) {
        SetResult result = std::move(devices_.at(index).result);
        if (failure) NotChanged(result, std::move(*failure));
        Finish(index, std::move(result));
    }

    // --- the report ---

    void Report() {
        if (stopped_) return;
        results_.HandOn([this](const SetResult& result) {
            if (!result.Done()) ++notChanged_;
            stopped_ = !report_.result(result);
            if (report_.progress && !stopped_)
                report_.progress(Reported(), addresses_.size(), notChanged_);
            return !stopped_;
        });
    }

    const std::vector<std::string>& addresses_;
    const SetRunSettings& settings_;
    const SetReport& report_;
    const Changes& changes_;
    const DeviceWork work_;
    const CandidateTrial::Rules rules_;
    std::unique_ptr<fleet::QueryEngine> queries_;
    std::map<std::size_t, Device> devices_;  // started, not Done
    std::array<std::size_t, kStages> count_{};
    fleet::InOrder<SetResult> results_;
    SaveBatch batch_;
    fleet::LockWait lockWait_;
    bool stopped_ = false;  // the output closed
    std::size_t started_ = 0;
    std::size_t notChanged_ = 0;
    // The batch after the one taken last, being started from work_ and
    // addresses_: declared last, so that it is waited for before they go.
    std::future<std::vector<StartedDevice>> next_;
};

}  // namespace

SetLimits LimitsThatFit(int jobs, bool asksAgents) {
    const int largest = static_cast<int>(kLargestBatch);
    const int beside = kRunOwn + (asksAgents ? kAgentsOwn : 0);
    // Without agents, the next batch is written while one is put in place.
    const int wanted = beside + (asksAgents ? jobs + largest * kPerCommitted
                                            : largest * (kPerCommitted + kPerRecord));
    const fleet::DescriptorRoom room = fleet::RoomFor(wanted);
    const int left = room.free - beside;
    SetLimits limits;
    limits.jobs = jobs;
    int batch = 0;
    if (asksAgents) {
        batch = std::clamp((left - jobs) / kPerCommitted, 1, largest);
        limits.jobs = std::min(jobs, left - batch * kPerCommitted);
        if (limits.jobs < 1) batch = 0;
    } else {
        batch = std::min(left / (kPerCommitted + kPerRecord), largest);
        limits.overlap = batch > 0;
        if (!limits.overlap) batch = std::min(left / kPerCommitted, largest);
    }
    if (batch < 1) {
        // One record, and one socket where agents are asked.
        limits.tooFew =
            fleet::TooFewDescriptors(room, beside + kPerCommitted + (asksAgents ? 1 : 0));
        return limits;
    }
    limits.batchSize = static_cast<std::size_t>(batch);
    return limits;
}

bool RunSet(const std::vector<std::string>& addresses, const Changes& changes,
            const SetRunSettings& settings, const SetReport& report, const Clock& clock,
            const fleet::QueryEngineMaker& engine) {
    fleet::OncePerFile<SetResult> once(settings.folder, addresses);
    std::size_t told = 0;
    std::size_t notChanged = 0;
    SetReport files;
    files.result = [&](const SetResult& result) {
        return once.Reported(result, [&](const SetResult& line) {
            if (!report.result(line)) return false;
            if (!line.Done()) ++notChanged;
            if (report.progress) report.progress(++told, addresses.size(), notChanged);
            return true;
        });
    };
    return Run(once.Files(), changes, settings, files, clock, engine).Go();
}

}  // namespace snmpcfg::set
