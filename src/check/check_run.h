#pragma once
// One run: every device's settings loaded and planned, its agent asked, and
// its verdict handed on in the order given, as soon as those before it are.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check/check_result.h"
#include "fleet/defaults.h"
#include "fleet/query_engine.h"

namespace snmpcfg::check {

struct RunSettings {
    std::string folder;  // ends in "/"
    double timeoutSeconds = fleet::kDefaultTimeoutSeconds;
    int retries = fleet::kDefaultRetries;
    int jobs = fleet::kDefaultJobs;
};

struct RunReport {
    std::function<void(const CheckResult&)> result;
    // Called after each verdict: done, total, failed.
    std::function<void(std::size_t, std::size_t, std::size_t)> progress;
};

// True when every device answered. The agents are asked through AgentQueries
// unless `engine` makes another. A file that several addresses name (the
// same address twice, or a link) is read and its agent asked once, under its
// own name where the list holds it, and each of them is told the verdict
// (same_file.h). A file that another program holds locked holds up no other
// device: it is read again once the others are done, all such files within
// one wait for a lock.
bool RunChecks(const std::vector<std::string>& addresses, const RunSettings& settings,
               const RunReport& report, const fleet::QueryEngineMaker& engine = {});

}  // namespace snmpcfg::check
