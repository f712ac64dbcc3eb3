#include "check/check_run.h"

#include <algorithm>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "fleet/agent_plan.h"
#include "fleet/device_list.h"
#include "fleet/in_order.h"
#include "fleet/lock_wait.h"
#include "fleet/same_file.h"

namespace snmpcfg::check {

namespace {

// Verdicts that wait for an earlier device are held; a device is started
// only this far ahead of the first one not yet reported, so that memory
// stays bounded however many devices a run has.
std::size_t LookAhead(int jobs) {
    return std::max<std::size_t>(256, static_cast<std::size_t>(jobs) * 4);
}

constexpr std::chrono::milliseconds kNoWait = fleet::LockWait::kFirstTry;

class Run {
public:
    Run(const std::vector<std::string>& addresses, const RunSettings& settings,
        const RunReport& report, const fleet::QueryEngineMaker& engine)
        : addresses_(addresses),
          settings_(settings),
          report_(report),
          queries_(fleet::MakeQueryEngine(
              engine, fleet::QueryLimitsOf(settings.timeoutSeconds, settings.retries),
              [this](std::size_t ticket, fleet::QueryOutcome outcome) {
                  Finished(ticket, outcome);
              })) {}

    bool Go() {
        while (Reported() < addresses_.size()) {
            StartMore();
            Report();
            if (Reported() == addresses_.size()) break;
            if (queries_->Pending() > 0) {
                queries_->Wait();
            } else if (Stalled()) {
                RetryLocked();
            }
        }
        return failed_ == 0;
    }

private:
    bool Startable() const {
        return started_ < addresses_.size() && started_ < Reported() + LookAhead(settings_.jobs);
    }

    void StartMore() {
        while (Startable() && queries_->Pending() < static_cast<std::size_t>(settings_.jobs)) {
            Start(started_++, kNoWait);
        }
    }

    // Nothing moves until the files that others held locked are read again.
    bool Stalled() const { return !locked_.empty() && !Startable() && !results_.Holds(Reported()); }

    // The files that others held locked, read again in the order given,
    // within the run's one wait for them.
    void RetryLocked() {
        std::vector<std::size_t> locked;
        locked.swap(locked_);
        for (const std::size_t index : locked) Start(index, lockWait_.Left());
    }

    // A file that another holds locked is not waited for on the first try:
    // it holds up no other device.
    void Start(std::size_t index, std::chrono::milliseconds lockWait) {
        auto loaded = fleet::LoadSettingsOf(settings_.folder, addresses_[index], lockWait);
        if (auto* problem = std::get_if<fleet::FileProblem>(&loaded)) {
            if (problem->locked && !lockWait_.Over()) return locked_.push_back(index);
            return Finished(index, {fleet::Verdict::FileProblem, problem->reason, {}, 0},
                            problem->locked);
        }
        fleet::Plan plan = fleet::PlanCheck(std::get<DeviceSettings>(loaded));
        if (auto* unusable = std::get_if<fleet::Unusable>(&plan)) {
            return Finished(
                index,
                {fleet::Verdict::Unusable, "settings cannot be used: " + unusable->reason, {}, 0});
        }
        auto& agentPlan = std::get<fleet::AgentPlan>(plan);
        agents_.emplace(index, agentPlan.agentIp);
        queries_->Start(index, std::move(agentPlan));
    }

    void Finished(std::size_t index, fleet::QueryOutcome outcome, bool locked = false) {
        CheckResult result;
        result.locked = locked;
        result.address = addresses_[index];
        result.verdict = outcome.verdict;
        result.reason = std::move(outcome.reason);
        result.answer = std::move(outcome.answer);
        result.roundTripMs = outcome.roundTripMs;
        if (const auto agent = agents_.find(index); agent != agents_.end()) {
            result.agent = std::move(agent->second);
            agents_.erase(agent);
        }
        results_.Hold(index, std::move(result));
    }

    std::size_t Reported() const { return results_.Reported(); }

    void Report() {
        results_.HandOn([this](const CheckResult& result) {
            if (result.verdict != fleet::Verdict::Ok) ++failed_;
            report_.result(result);
            if (report_.progress) report_.progress(Reported(), addresses_.size(), failed_);
            return true;
        });
    }

    const std::vector<std::string>& addresses_;
    const RunSettings& settings_;
    const RunReport& report_;
    std::unique_ptr<fleet::QueryEngine> queries_;
    fleet::InOrder<CheckResult> results_;
    // The address asked, for devices whose agent is being asked.
    std::map<std::size_t, std::string> agents_;
    std::vector<std::size_t> locked_;  // files that others held locked, in the order given
    fleet::LockWait lockWait_;
    std::size_t started_ = 0;
    std::size_t failed_ = 0;
};

}  // namespace

bool RunChecks(const std::vector<std::string>& addresses, const RunSettings& settings,
               const RunReport& report, const fleet::QueryEngineMaker& engine) {
    fleet::OncePerFile<CheckResult> once(settings.folder, addresses);
    std::size_t told = 0;
    std::size_t failed = 0;
    RunReport files;
    files.result = [&](const CheckResult& result) {
        once.Reported(result, [&](const CheckResult& line) {
            report.result(line);
            if (line.verdict != fleet::Verdict::Ok) ++failed;
            if (report.progress) report.progress(++told, addresses.size(), failed);
            return true;
        });
    };
    return Run(once.Files(), settings, files, engine).Go();
}

}  // namespace snmpcfg::check
