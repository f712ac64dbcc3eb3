#pragma once
// One device's way through its candidates: its saved settings first, then
// each candidate in file order, its agent asked one query at a time, until
// one answers. A wrong credential costs the agent an authentication failure
// (often a trap to its operators, and a lockout on some agents), so no two
// are ever asked of one device at once, and no request is sent twice.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fleet/agent_plan.h"
#include "fleet/snmp_verdicts.h"
#include "set/candidates.h"
#include "set/device_work.h"

namespace snmpcfg::set {

// What the run does next for the device.
struct TrialStep {
    enum class Kind {
        Ask,           // ask its agent `plan`
        AnswersSaved,  // its agent answers the settings it has: leave it be
        Answered,      // the candidate of Result() answered: save Record()
        Settled,       // Result() is final (none answered, or the answer holds it already)
    };
    Kind kind = Kind::Settled;
    fleet::AgentPlan plan;
};

class CandidateTrial {
public:
    struct Rules {
        const DeviceWork& work;
        const std::vector<Candidate>& candidates;
        bool replaceWorking = false;
    };

    // `read` is what DeviceWork::Start read of the device.
    CandidateTrial(std::string address, StartedDevice read);

    TrialStep Begin(const Rules& rules);
    // The agent's answer to the last Ask.
    TrialStep Heard(const Rules& rules, const fleet::QueryOutcome& outcome);

    // The device's result as it stands: the changes of the candidate asked
    // last, or once settled, why none was saved.
    SetResult& Result() { return current_.result; }
    // The record asked last.
    const DeviceSettings& Record() const { return current_.record; }
    // The changes of the candidate asked last.
    const Changes& ChangesAsked(const Rules& rules) const;

private:
    TrialStep Next(const Rules& rules);
    TrialStep NoneAnswered();
    void Tried(std::string reason, std::optional<fleet::Verdict> verdict = std::nullopt);

    std::string address_;
    StartedDevice read_;                 // the record as the file holds it
    StartedDevice current_;              // the record of the candidate asked last
    std::optional<std::size_t> asking_;  // the candidate asked; none: the saved settings
    fleet::AgentPlan asked_;             // what its agent was asked last
    std::size_t next_ = 0;               // the next candidate to try
    bool savedAnswers_ = false;
    std::vector<CandidateTry> tries_;
    // What was asked and did not answer, and who asked it.
    std::vector<std::pair<fleet::AgentPlan, std::string>> failed_;
    std::string askingName_;  // of the candidate asked; empty for the saved settings
};

}  // namespace snmpcfg::set
