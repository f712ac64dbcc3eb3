#pragma once
// One run: every device's settings loaded and planned, its agent asked, and
// its verdict handed on in the order given, as soon as those before it are.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "check/check_defaults.h"
#include "check/check_plan.h"
#include "check/check_result.h"
#include "check/snmp_sessions.h"
#include "check/snmp_verdicts.h"

namespace snmpcfg::check {

struct RunSettings {
    std::string folder;  // ends in "/"
    double timeoutSeconds = kDefaultTimeoutSeconds;
    int retries = kDefaultRetries;
    int jobs = kDefaultJobs;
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

// What a run needs of the engine that asks the agents: AgentQueries, or a
// stand-in that answers without a network.
class QueryEngine {
public:
    using Finished = std::function<void(std::size_t ticket, QueryOutcome outcome)>;
    virtual ~QueryEngine() = default;
    // Reports through `finished` from Wait only.
    virtual void Start(std::size_t ticket, AgentPlan plan) = 0;
    virtual std::size_t Pending() const = 0;
    virtual void Wait() = 0;
};
using QueryEngineMaker =
    std::function<std::unique_ptr<QueryEngine>(const QueryLimits&, QueryEngine::Finished)>;

// True when every device answered. The agents are asked through AgentQueries
// unless `engine` makes another. A file that several addresses name (the
// same address twice, or a link) is read and its agent asked once, and each
// of them is told the verdict. A file that another program holds locked
// holds up no other device: it is read again once the others are done, all
// such files within one wait for a lock.
bool RunChecks(const std::vector<std::string>& addresses, const RunSettings& settings,
               const RunReport& report, const QueryEngineMaker& engine = {});

}  // namespace snmpcfg::check
