#pragma once
// What an agent's answer, report or silence means for the check, in the
// verdicts that the operator reads. Error texts come from the library's
// tables and never carry a community or a password.

#include <string>

#include "fleet/agent_plan.h"
#include "fleet/verdict.h"

struct snmp_pdu;

namespace snmpcfg::fleet {

// What became of one query; the address is the caller's to add.
struct QueryOutcome {
    Verdict verdict = Verdict::Failed;
    std::string reason;
    AgentAnswer answer;
    double roundTripMs = 0;
};

// No answer within the timeout and its retries. `engineFound`: an SNMPv3
// agent told its engine ID and then left the request itself unanswered.
QueryOutcome SilenceOutcome(const AgentPlan& plan, bool engineFound);

// A response or a report to the request for the four values (after the
// discovery, for SNMPv3).
QueryOutcome AnswerOutcome(const snmp_pdu& pdu, const AgentPlan& plan);

// An SNMPv3 request, sent with the engine ID that the agent told, reported
// as for an unknown engine: the agent's engine changed in between (a
// restart with a new ID, or another agent behind the same address).
QueryOutcome EngineChangedOutcome();

// An answer to the request for an SNMPv3 agent's engine ID that the library
// could not read (`snmpError` tells why): an engine ID longer than SNMPv3
// allows, or a message that does not parse.
QueryOutcome UnreadableDiscoveryOutcome(const snmp_pdu& pdu, int snmpError);

// A Net-SNMP error code (SNMPERR_*), from the library or from a report.
QueryOutcome ErrorOutcome(int snmpError, const AgentPlan& plan);

}  // namespace snmpcfg::fleet
