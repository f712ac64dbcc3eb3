/*
 * Gives a run its engine: the one the maker builds, or else LiveQueries, which hands each call on
 * to the AgentQueries it owns.
 */
#include "fleet/query_engine.h"

#include <chrono>
#include <utility>

#include "fleet/agent_queries.h"

namespace snmpcfg::fleet {

namespace {

class LiveQueries : public QueryEngine {
public:
    LiveQueries(const QueryLimits& limits, Finished finished)
        : queries_(limits, std::move(finished)) {}
    void Start(std::size_t ticket, AgentPlan plan) override {
        queries_.Start(ticket, std::move(plan));
    }
    std::size_t Pending() const override { return queries_.Pending(); }
    void Wait() override { queries_.Wait(); }

private:
    AgentQueries queries_;
};

}  // namespace

std::unique_ptr<QueryEngine> MakeQueryEngine(const QueryEngineMaker& maker,
                                             const QueryLimits& limits,
                                             QueryEngine::Finished finished) {
    // An empty maker tests false and selects the live engine; only one of the two returns runs, so
    // finished is moved once.
    if (maker) return maker(limits, std::move(finished));
    return std::make_unique<LiveQueries>(limits, std::move(finished));
}

QueryLimits QueryLimitsOf(double timeoutSeconds, int retries) {
    QueryLimits limits;
    // The cast cuts off fractions of a microsecond: 1.5 gives 1500000, 0.0000005 gives 0. The
    // product must fit in long long.
    limits.timeout = std::chrono::microseconds(static_cast<long long>(timeoutSeconds * 1e6));
    limits.retries = retries;
    return limits;
}

}  // namespace snmpcfg::fleet
