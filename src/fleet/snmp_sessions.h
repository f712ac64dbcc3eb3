#pragma once
// Net-SNMP sessions built from a plan: one to learn an SNMPv3 agent's engine
// ID without blocking, one for the request itself.

#include <chrono>
#include <string>

#include "fleet/agent_plan.h"
#include "fleet/defaults.h"

struct snmp_session;
struct snmp_pdu;

namespace snmpcfg::fleet {

struct QueryLimits {
    std::chrono::microseconds timeout = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::duration<double>(kDefaultTimeoutSeconds));
    int retries = kDefaultRetries;

    // A request's whole time: its timeout and each retry's. An answer to any
    // of its tries counts within it.
    std::chrono::microseconds Whole() const { return timeout * (retries + 1); }
};

// The keys that an SNMPv3 user's passwords give before they are bound to an
// engine, and one text that tells two sets of credentials apart.
struct UserKeys {
    std::string auth;
    std::string priv;
    std::string fingerprint;
};

// Who a session belongs to: `magic` is the session's callback_magic, and
// `afterParse` hears of every message that reaches the session's socket,
// also of one that the library could not read and would drop unseen (its
// third argument is the library's SNMPERR_* result). It returns 1 to let the
// library go on with the message, 0 to have it dropped.
struct SessionOwner {
    void* magic = nullptr;
    int (*afterParse)(snmp_session*, snmp_pdu*, int) = nullptr;
};

// Readies the library once per process: no configuration or persistent
// files read or written, no MIB files, no log output.
void ReadySnmpLibrary();

// The keys of a plan's passwords. A password is hashed once per process
// (the hash runs over a megabyte), however many devices share it.
UserKeys UserKeysOf(const AgentPlan& plan);

// Drops the library's user for this engine and name, so that the next
// session builds it again from its own credentials.
void ForgetUser(const std::string& engineId, const std::string& securityName);

// Every session takes datagrams from the plan's agent address and port only,
// and sends each request once: the caller sends the retries, and ends each
// request at its whole time. The library's own timer for a request runs
// past that, so that it keeps every try until then.

// An unauthenticated session that only asks the agent for its engine ID;
// nothing when the library cannot open one (snmp_errno tells why).
snmp_session* OpenDiscoverySession(const AgentPlan& plan, const QueryLimits& limits,
                                   const SessionOwner& owner);
// Each PDU made here has a random request ID and message ID of its own.
snmp_pdu* DiscoveryPdu();

// The session for the request, with the plan's version, community or user,
// keys, levels and context. For SNMPv3 the engine must be known.
snmp_session* OpenRequestSession(const AgentPlan& plan, const std::string& engineId,
                                 const UserKeys& keys, const QueryLimits& limits,
                                 const SessionOwner& owner);

// A GET for sysName.0, sysDescr.0, sysObjectID.0 and sysUpTime.0.
snmp_pdu* SystemGetPdu();

}  // namespace snmpcfg::fleet
