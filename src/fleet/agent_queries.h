#pragma once
// Many agents asked at once through Net-SNMP's asynchronous sessions, in one
// thread: each query asks for sysName.0, sysDescr.0, sysObjectID.0 and
// sysUpTime.0 with exactly the settings of its plan.

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "fleet/agent_plan.h"
#include "fleet/snmp_sessions.h"
#include "fleet/snmp_verdicts.h"

struct snmp_session;

namespace snmpcfg::fleet {

class AgentQueries {
public:
    using Finished = std::function<void(std::size_t ticket, QueryOutcome outcome)>;

    // Readies the SNMP library for this process (once); reads no
    // configuration or persistent files and writes none.
    AgentQueries(QueryLimits limits, Finished finished);
    ~AgentQueries();
    AgentQueries(const AgentQueries&) = delete;
    AgentQueries& operator=(const AgentQueries&) = delete;

    // Sends the first request of a query. `finished` is called from Wait,
    // never from here.
    void Start(std::size_t ticket, AgentPlan plan);

    // Queries started and not yet reported.
    std::size_t Pending() const { return queries_.size(); }

    // Waits until an answer arrives or a retry or timeout is due, then
    // reports the queries that ended. Returns at once when none is pending.
    // A request ends within its timeout times (retries + 1), whatever the
    // agent sends meanwhile, and an answer to any of its tries that comes
    // within that time counts.
    void Wait();

    struct Query;

private:
    void Advance();
    // The soonest retry or deadline of a request in the library; none when
    // none is.
    std::optional<std::chrono::steady_clock::time_point> NextWake() const;
    // Ends the requests whose time is up and readies the retries that are due.
    void KeepTime();
    void SendDiscovery(Query& query);
    void SendGet(Query& query);
    // The stage's first request, and with it its deadline and retries.
    void SendFirst(Query& query);
    // One try of the stage's request, with fresh IDs: the first, a retry
    // after a timeout, or one after a time window report. The tries sent
    // before it stay in the library, so that a late answer to one counts.
    void Send(Query& query);
    void End(Query& query, QueryOutcome outcome);
    static void CloseSession(snmp_session*& session);
    bool TakeTurn(Query& query);
    void ReleaseTurn(Query& query);

    QueryLimits limits_;
    Finished finished_;
    std::list<std::unique_ptr<Query>> queries_;
    std::size_t ready_ = 0;  // queries that ended or moved on outside the library's processing
    // Net-SNMP keeps one user per engine ID and user name for the whole
    // process; queries that give the same pair different keys take turns.
    struct UserTurn {
        std::string credentials;
        int holders = 0;
    };
    std::map<std::string, UserTurn> turns_;
};

}  // namespace snmpcfg::fleet
