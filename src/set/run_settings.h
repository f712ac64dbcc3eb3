#pragma once
// What one run of snmpcfg-set does besides its changes.

#include <cstddef>
#include <string>
#include <vector>

#include "fleet/defaults.h"
#include "set/candidates.h"

namespace snmpcfg::set {

struct SetRunSettings {
    std::string folder;  // ends in "/"
    bool create = false;
    bool dryRun = false;
    bool verify = false;
    // Tried in turn on each device whose agent does not answer its saved
    // settings (on every device with replaceWorking); none: the changes are made.
    std::vector<Candidate> candidates;
    bool replaceWorking = false;
    double timeoutSeconds = fleet::kDefaultTimeoutSeconds;
    int retries = fleet::kDefaultRetries;
    int jobs = fleet::kDefaultJobs;
    std::size_t batchSize = 128;  // records saved per flush (LimitsThatFit)
    // Without agents to ask, the next batch is read, changed and written
    // while one is put in place.
    bool overlap = true;
};

}  // namespace snmpcfg::set
