#pragma once
// What a run needs of the engine that asks the agents: AgentQueries, or a
// stand-in that answers without a network.

#include <cstddef>
#include <functional>
#include <memory>

#include "fleet/agent_plan.h"
#include "fleet/snmp_sessions.h"
#include "fleet/snmp_verdicts.h"

namespace snmpcfg::fleet {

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

// The engine that `maker` makes, or without one the agents asked through
// AgentQueries.
std::unique_ptr<QueryEngine> MakeQueryEngine(const QueryEngineMaker& maker,
                                             const QueryLimits& limits,
                                             QueryEngine::Finished finished);

// The limits of the options --timeout (seconds) and --retries.
QueryLimits QueryLimitsOf(double timeoutSeconds, int retries);

}  // namespace snmpcfg::fleet
