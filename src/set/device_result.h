#pragma once
// What became of one device of a run.

#include <optional>
#include <string>
#include <vector>

#include "fleet/verdict.h"
#include "set/device_change.h"

namespace snmpcfg::set {

struct SetResult {
    enum class Status { Changed, Created, AlreadySet, NotChanged };
    std::string address;
    Status status = Status::NotChanged;
    bool dryRun = false;                    // Changed and Created say what would be
    std::string reason;                     // for NotChanged
    std::optional<fleet::Verdict> verdict;  // the agent's answer to the new settings, if asked
    std::vector<KeyChange> keys;            // for Changed and Created
};

}  // namespace snmpcfg::set
