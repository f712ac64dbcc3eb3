#include "set/candidate_trial.h"

#include <algorithm>
#include <variant>

#include "set/set_result.h"

namespace snmpcfg::set {

using Status = SetResult::Status;

namespace {

std::string Unusable(const fleet::Plan& plan) {
    return "settings cannot be used: " + std::get<fleet::Unusable>(plan).reason;
}

std::string Who(const std::string& candidate) {
    return candidate.empty() ? "the saved settings" : "candidate \"" + candidate + "\"";
}

}  // namespace

CandidateTrial::CandidateTrial(std::string address, StartedDevice read)
    : address_(std::move(address)), read_(std::move(read)) {
    current_.result = read_.result;
}

TrialStep CandidateTrial::Begin(const Rules& rules) {
    if (!read_.fileExists) return Next(rules);
    fleet::Plan plan = fleet::PlanCheck(read_.record);
    if (std::holds_alternative<fleet::Unusable>(plan)) {
        Tried(Unusable(plan), fleet::Verdict::Unusable);
        return Next(rules);
    }
    asked_ = std::get<fleet::AgentPlan>(std::move(plan));
    return {TrialStep::Kind::Ask, asked_};
}

TrialStep CandidateTrial::Heard(const Rules& rules, const fleet::QueryOutcome& outcome) {
    const bool saved = !asking_;
    if (outcome.verdict != fleet::Verdict::Ok) {
        Tried(outcome.reason, outcome.verdict);
        failed_.emplace_back(asked_, askingName_);
        return Next(rules);
    }
    if (!saved) {
        current_.result.verdict = outcome.verdict;
        current_.result.candidate = askingName_;
        current_.result.tries = tries_;
        return {TrialStep::Kind::Answered, {}};
    }
    if (!rules.replaceWorking) {
        current_.result.status = Status::AnswersSaved;
        current_.result.verdict = outcome.verdict;
        return {TrialStep::Kind::AnswersSaved, {}};
    }
    savedAnswers_ = true;
    Tried("answers", outcome.verdict);
    return Next(rules);
}

const Changes& CandidateTrial::ChangesAsked(const Rules& rules) const {
    return rules.candidates.at(*asking_).changes;
}

// The next candidate whose record the dialog takes and whose agent was not
// asked the same already; each one passed over is told why.
TrialStep CandidateTrial::Next(const Rules& rules) {
    while (next_ < rules.candidates.size()) {
        asking_ = next_++;
        const Candidate& candidate = rules.candidates[*asking_];
        askingName_ = candidate.name;
        StartedDevice change = rules.work.Apply(address_, read_, candidate.changes);
        const Status status = change.result.status;
        if (status == Status::NotChanged) {
            Tried("refused: " + change.result.reason);
            continue;
        }
        if (status == Status::AlreadySet) {
            if (!savedAnswers_) {
                Tried("the same as the saved settings");
                continue;
            }
            current_ = std::move(change);
            current_.result.candidate = candidate.name;
            return {TrialStep::Kind::Settled, {}};
        }
        fleet::Plan plan = fleet::PlanCheck(change.record);
        if (std::holds_alternative<fleet::Unusable>(plan)) {
            Tried(Unusable(plan), fleet::Verdict::Unusable);
            continue;
        }
        auto& agentPlan = std::get<fleet::AgentPlan>(plan);
        const auto same = std::find_if(failed_.begin(), failed_.end(),
                                       [&](const auto& tried) { return tried.first == agentPlan; });
        if (same != failed_.end()) {
            Tried("asks the agent as " + Who(same->second) + " did");
            continue;
        }
        current_ = std::move(change);
        asked_ = std::move(agentPlan);
        return {TrialStep::Kind::Ask, asked_};
    }
    return NoneAnswered();
}

TrialStep CandidateTrial::NoneAnswered() {
    current_ = StartedDevice();
    current_.result = read_.result;
    NotChanged(current_.result, TriesText(tries_));
    current_.result.tries = std::move(tries_);
    return {TrialStep::Kind::Settled, {}};
}

void CandidateTrial::Tried(std::string reason, std::optional<fleet::Verdict> verdict) {
    tries_.push_back({askingName_, verdict, std::move(reason)});
}

}  // namespace snmpcfg::set
