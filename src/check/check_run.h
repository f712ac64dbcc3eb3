#pragma once
// One run: every device's settings loaded and planned, its agent asked, and
// its verdict handed on in the order given, as soon as those before it are.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check/check_result.h"

namespace snmpcfg::check {

struct RunSettings {
    std::string folder;  // ends in "/"
    double timeoutSeconds = 2;
    int retries = 1;
    int jobs = 64;
};

struct RunReport {
    std::function<void(const CheckResult&)> result;
    // Called after each verdict: done, total, failed.
    std::function<void(std::size_t, std::size_t, std::size_t)> progress;
};

// Every request in flight holds a socket: the open-file limit is raised as
// far as the system lets it, and the jobs are what then fits beside
// `otherDescriptors`, so that no device fails for want of a socket of our own.
int JobsThatFit(int jobs, int otherDescriptors);

// True when every device answered.
bool RunChecks(const std::vector<std::string>& addresses, const RunSettings& settings,
               const RunReport& report);

}  // namespace snmpcfg::check
