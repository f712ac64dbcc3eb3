#pragma once
// What became of one device of a run.

#include <optional>
#include <string>
#include <vector>

#include "fleet/verdict.h"
#include "set/device_change.h"

namespace snmpcfg::set {

// One try of a device's candidates: its saved settings or a candidate, and
// what came of it.
struct CandidateTry {
    std::string candidate;                  // empty for the saved settings
    std::optional<fleet::Verdict> verdict;  // where its agent was asked
    std::string reason;                     // why it did not answer, or why it was not asked
};

struct SetResult {
    // AnswersSaved: with candidates, its agent answers the settings it has.
    // NotDurable: its new record is in place, but the flush that would keep
    // it through a power cut failed; a power cut may still take it back.
    enum class Status { Changed, Created, AlreadySet, NotChanged, AnswersSaved, NotDurable };
    std::string address;
    Status status = Status::NotChanged;
    bool dryRun = false;                    // Changed and Created say what would be
    std::string reason;                     // for NotChanged and NotDurable
    std::optional<fleet::Verdict> verdict;  // the agent's answer to the new settings, if asked
    std::vector<KeyChange> keys;            // for Changed and Created
    std::string candidate;                  // with candidates: the one that answered
    std::vector<CandidateTry> tries;        // with candidates: those that did not

    // Whether the device holds what was asked of it, for good.
    bool Done() const { return status != Status::NotChanged && status != Status::NotDurable; }
};

}  // namespace snmpcfg::set
