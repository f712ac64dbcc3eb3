#pragma once
// What one run of snmpcfg-set does besides its changes.

#include <cstddef>
#include <string>

#include "check/check_defaults.h"

namespace snmpcfg::set {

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

}  // namespace snmpcfg::set
