#pragma once
// What one run of snmpcfg-set does besides its changes.

#include <cstddef>
#include <string>

#include "fleet/defaults.h"

namespace snmpcfg::set {

struct SetRunSettings {
    std::string folder;  // ends in "/"
    bool create = false;
    bool dryRun = false;
    bool verify = false;
    double timeoutSeconds = fleet::kDefaultTimeoutSeconds;
    int retries = fleet::kDefaultRetries;
    int jobs = fleet::kDefaultJobs;
    std::size_t batchSize = 128;  // records saved per flush (LimitsThatFit)
};

}  // namespace snmpcfg::set
