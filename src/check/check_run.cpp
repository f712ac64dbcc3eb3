#include "check/check_run.h"

#include <sys/resource.h>

#include <algorithm>

#include <map>
#include <memory>

#include "check/agent_queries.h"
#include "check/check_plan.h"
#include "check/device_list.h"

namespace snmpcfg::check {

namespace {

// Verdicts that wait for an earlier device are held; a device is started
// only this far ahead of the first one not yet reported, so that memory
// stays bounded however many devices a run has.
std::size_t LookAhead(int jobs) {
    return std::max<std::size_t>(256, static_cast<std::size_t>(jobs) * 4);
}

class LiveQueries : public QueryEngine {
public:
    LiveQueries(const QueryLimits& limits, Finished finished)
        : queries_(limits, std::move(finished)) {}
    void Start(std::size_t ticket, AgentPlan plan) override {
        queries_.Start(ticket, std::move(plan));
    }
    std::size_t Pending() const override { return queries_.Pending(); }
    void Wait() override { queries_.Wait(); }

private:
    AgentQueries queries_;
};

std::unique_ptr<QueryEngine> MakeEngine(const QueryEngineMaker& maker, const QueryLimits& limits,
                                        QueryEngine::Finished finished) {
    if (maker) return maker(limits, std::move(finished));
    return std::make_unique<LiveQueries>(limits, std::move(finished));
}

class Run {
public:
    Run(const std::vector<std::string>& addresses, const RunSettings& settings,
        const RunReport& report, const QueryEngineMaker& engine)
        : addresses_(addresses),
          settings_(settings),
          report_(report),
          queries_(MakeEngine(
              engine, Limits(settings),
              [this](std::size_t ticket, QueryOutcome outcome) { Finished(ticket, outcome); })) {}

    bool Go() {
        while (reported_ < addresses_.size()) {
            StartMore();
            Report();
            if (reported_ < addresses_.size()) queries_->Wait();
        }
        return failed_ == 0;
    }

private:
    static QueryLimits Limits(const RunSettings& settings) {
        QueryLimits limits;
        limits.timeout =
            std::chrono::microseconds(static_cast<long long>(settings.timeoutSeconds * 1e6));
        limits.retries = settings.retries;
        return limits;
    }

    void StartMore() {
        const std::size_t window = LookAhead(settings_.jobs);
        while (started_ < addresses_.size() &&
               queries_->Pending() < static_cast<std::size_t>(settings_.jobs) &&
               started_ < reported_ + window) {
            Start(started_++);
        }
    }

    void Start(std::size_t index) {
        auto loaded = LoadSettingsOf(settings_.folder, addresses_[index]);
        if (auto* problem = std::get_if<FileProblem>(&loaded)) {
            return Finished(index, {Verdict::FileProblem, problem->reason, {}, 0});
        }
        Plan plan = PlanCheck(std::get<DeviceSettings>(loaded));
        if (auto* unusable = std::get_if<Unusable>(&plan)) {
            return Finished(
                index, {Verdict::Unusable, "settings cannot be used: " + unusable->reason, {}, 0});
        }
        auto& agentPlan = std::get<AgentPlan>(plan);
        if (agentPlan.agentIp != addresses_[index]) agents_.emplace(index, agentPlan.agentIp);
        queries_->Start(index, std::move(agentPlan));
    }

    void Finished(std::size_t index, QueryOutcome outcome) {
        CheckResult result;
        result.address = addresses_[index];
        result.verdict = outcome.verdict;
        result.reason = std::move(outcome.reason);
        result.answer = std::move(outcome.answer);
        result.roundTripMs = outcome.roundTripMs;
        if (const auto agent = agents_.find(index); agent != agents_.end()) {
            result.agent = std::move(agent->second);
            agents_.erase(agent);
        }
        held_.emplace(index, std::move(result));
    }

    void Report() {
        for (auto next = held_.find(reported_); next != held_.end(); next = held_.find(reported_)) {
            if (next->second.verdict != Verdict::Ok) ++failed_;
            report_.result(next->second);
            held_.erase(next);
            ++reported_;
            if (report_.progress) report_.progress(reported_, addresses_.size(), failed_);
        }
    }

    const std::vector<std::string>& addresses_;
    const RunSettings& settings_;
    const RunReport& report_;
    std::unique_ptr<QueryEngine> queries_;
    std::map<std::size_t, CheckResult> held_;
    // The address asked, for started devices whose file names another.
    std::map<std::size_t, std::string> agents_;
    std::size_t started_ = 0;
    std::size_t reported_ = 0;
    std::size_t failed_ = 0;
};

}  // namespace

int JobsThatFit(int jobs, int otherDescriptors) {
    const auto others = static_cast<rlim_t>(otherDescriptors);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return jobs;
    const rlim_t wanted = static_cast<rlim_t>(jobs) + others;
    if (files.rlim_cur >= wanted) return jobs;
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= wanted) return jobs;
    const rlim_t room = files.rlim_cur > others * 2 ? files.rlim_cur - others : files.rlim_cur / 2;
    return static_cast<int>(std::max<rlim_t>(1, room));
}

bool RunChecks(const std::vector<std::string>& addresses, const RunSettings& settings,
               const RunReport& report, const QueryEngineMaker& engine) {
    return Run(addresses, settings, report, engine).Go();
}

}  // namespace snmpcfg::check
