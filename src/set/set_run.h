#pragma once
// One run of snmpcfg-set: each device's record changed by the dialog's rules,
// tried against its agent first where asked, saved in batches that cost one
// flush each, and its result handed on in the order given.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/check_defaults.h"
#include "check/check_result.h"
#include "set/changes.h"
#include "set/device_change.h"
#include "settings/clock.h"

namespace snmpcfg::set {

struct SetResult {
    enum class Status { Changed, Created, AlreadySet, NotChanged };
    std::string address;
    Status status = Status::NotChanged;
    bool dryRun = false;                   // Changed and Created say what would be
    std::string reason;                    // for NotChanged
    std::optional<check::Verdict> verdict;  // the agent's answer to the new settings, if asked
    std::vector<KeyChange> keys;           // for Changed and Created
};

struct SetRunSettings {
    std::string folder;  // ends in "/"
    bool create = false;
    bool dryRun = false;
    bool verify = false;
    double timeoutSeconds = check::kDefaultTimeoutSeconds;
    int retries = check::kDefaultRetries;
    int jobs = check::kDefaultJobs;
    std::size_t batchSize = 128;  // records saved per flush (BatchThatFits)
};

struct SetReport {
    std::function<void(const SetResult&)> result;
    // Called after each result: done, total, not changed.
    std::function<void(std::size_t, std::size_t, std::size_t)> progress;
};

// Descriptors that a run holds beside the agents' sockets and the batch.
inline constexpr int kOtherDescriptors = 64;

// Records saved per flush: as many as the open-file limit leaves room for
// beside `jobs` sockets (each record holds three descriptors until it is in
// place, and the next batch is written while one is put in place), from 16
// to 1024. Raises the limit as far as the system lets it.
std::size_t BatchThatFits(int jobs);

// True when every device was changed or already held the values.
bool RunSet(const std::vector<std::string>& addresses, const Changes& changes,
            const SetRunSettings& settings, const SetReport& report,
            const Clock& clock = SystemClock());

}  // namespace snmpcfg::set
