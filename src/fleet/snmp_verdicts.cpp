#include "fleet/snmp_verdicts.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <iterator>
#include <optional>
#include <string_view>

#include "fleet/system_oids.h"

namespace snmpcfg::fleet {

namespace {

bool Is(const netsnmp_variable_list& variable, const oid* name) {
    return snmp_oid_compare(variable.name, variable.name_length, name, kSysOidLength) == 0;
}

std::string DottedOid(const oid* parts, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) text += '.';
        text += std::to_string(parts[i]);
    }
    return text;
}

const netsnmp_variable_list* Find(const netsnmp_pdu& pdu, const oid* name) {
    for (const netsnmp_variable_list* v = pdu.variables; v != nullptr; v = v->next_variable) {
        if (Is(*v, name)) return v;
    }
    return nullptr;
}

// Why the answer lacks a value; nothing when it holds one of the right type.
std::optional<std::string_view> Lack(const netsnmp_variable_list* v, u_char type) {
    if (v == nullptr) return "not in the answer";
    if (v->type == type) return std::nullopt;
    switch (v->type) {
        case SNMP_NOSUCHOBJECT: return "noSuchObject";
        case SNMP_NOSUCHINSTANCE: return "noSuchInstance";
        case SNMP_ENDOFMIBVIEW: return "endOfMibView";
        default: return "a value of another type";
    }
}

// One value of the type that `Lack` found in place.
void Take(AgentAnswer& answer, const netsnmp_variable_list& v) {
    const auto text = [&] {
        return std::string(reinterpret_cast<const char*>(v.val.string), v.val_len);
    };
    if (Is(v, kSysName)) answer.sysName = text();
    if (Is(v, kSysDescr)) answer.sysDescr = text();
    if (Is(v, kSysObjectID)) answer.sysObjectID = DottedOid(v.val.objid, v.val_len / sizeof(oid));
    if (Is(v, kSysUpTime)) answer.sysUpTime = static_cast<std::uint32_t>(*v.val.integer);
}

// ": sysName.0" for the value that an error index points at.
std::string IndexedLabel(long index) {
    if (index < 1 || index > static_cast<long>(std::size(kSystemValues))) return {};
    return ": " + std::string(kSystemValues[index - 1].label);
}

constexpr char kEngineIdSizes[] = "SNMPv3 engine IDs are 5 to 32 bytes";

QueryOutcome Failure(Verdict verdict, std::string reason) {
    return {verdict, std::move(reason), {}, 0};
}

}  // namespace

QueryOutcome SilenceOutcome(const AgentPlan& plan, bool engineFound) {
    if (plan.version != SnmpVersion::V3) {
        return Failure(Verdict::NoAnswer,
                       "no answer: wrong community, or the agent is unreachable");
    }
    if (!engineFound) return Failure(Verdict::NoAnswer, "no answer: the agent is unreachable");
    // A request encrypted with a wrong key decrypts to garbage that agents
    // drop without a report: the silence after a discovery is that error.
    if (plan.priv != PrivProtocol::None) {
        return Failure(
            Verdict::WrongPriv,
            "wrong privacy password (decryption error): the agent told its engine ID but left the "
            "encrypted request unanswered");
    }
    return Failure(Verdict::NoAnswer,
                   "no answer: the agent told its engine ID but left the request unanswered");
}

QueryOutcome ErrorOutcome(int snmpError, const AgentPlan& plan) {
    switch (snmpError) {
        case SNMPERR_TIMEOUT: return SilenceOutcome(plan, false);
        case SNMPERR_UNKNOWN_USER_NAME:
        case SNMPERR_USM_UNKNOWNSECURITYNAME:
            return Failure(Verdict::UnknownUser, "unknown user name \"" + plan.securityName + "\"");
        case SNMPERR_AUTHENTICATION_FAILURE:
        case SNMPERR_USM_AUTHENTICATIONFAILURE:
            return Failure(Verdict::WrongAuth, "wrong authentication password or protocol");
        case SNMPERR_DECRYPTION_ERR:
        case SNMPERR_USM_DECRYPTIONERROR:
            return Failure(Verdict::WrongPriv, "wrong privacy password (decryption error)");
        case SNMPERR_UNKNOWN_ENG_ID:
        case SNMPERR_USM_UNKNOWNENGINEID:
            return Failure(Verdict::UnknownEngine, "unknown engine ID");
        case SNMPERR_UNSUPPORTED_SEC_LEVEL:
        case SNMPERR_USM_UNSUPPORTEDSECURITYLEVEL:
            return Failure(Verdict::AgentError,
                           "the agent does not offer this security level to the user");
        case SNMPERR_NOT_IN_TIME_WINDOW:
        case SNMPERR_USM_NOTINTIMEWINDOW:
            return Failure(Verdict::AgentError,
                           "the agent's clock did not match after a retry (not in time window)");
        default: break;
    }
    return Failure(Verdict::Failed, std::string("SNMP library: ") + snmp_api_errstring(snmpError));
}

QueryOutcome UnreadableDiscoveryOutcome(const netsnmp_pdu& pdu, int snmpError) {
    // The library reads an engine ID of up to twice the longest that SNMPv3
    // allows, and then refuses it; a longer one does not parse at all, and
    // leaves the length at what the library had room for.
    if (pdu.securityEngineIDLen > SNMP_MAX_ENG_SIZE && snmpError != SNMPERR_USM_PARSEERROR) {
        return Failure(Verdict::UnknownEngine,
                       "the agent told an engine ID of " + std::to_string(pdu.securityEngineIDLen) +
                           " bytes, which no request can carry (" + kEngineIdSizes + ")");
    }
    return Failure(Verdict::AgentError,
                   "the agent's answer to the request for its engine ID does not parse: its "
                   "engine ID is longer than 64 bytes, or the message is malformed (" +
                       std::string(kEngineIdSizes) + ")");
}

QueryOutcome EngineChangedOutcome() {
    return Failure(Verdict::EngineChanged,
                   "the agent's engine ID changed: the request carried the one that the agent told "
                   "first, and the agent reported it unknown");
}

QueryOutcome AnswerOutcome(const netsnmp_pdu& pdu, const AgentPlan& plan) {
    if (pdu.command == SNMP_MSG_REPORT) {
        const int report = snmpv3_get_report_type(const_cast<netsnmp_pdu*>(&pdu));
        QueryOutcome outcome = ErrorOutcome(report, plan);
        if (outcome.verdict == Verdict::Failed) {
            outcome.verdict = Verdict::AgentError;
            outcome.reason = "the agent reported: " + std::string(snmp_api_errstring(report));
        }
        return outcome;
    }
    if (pdu.errstat != SNMP_ERR_NOERROR) {
        return Failure(Verdict::AgentError,
                       "error status from the agent: " + std::string(snmp_errstring(pdu.errstat)) +
                           " (index " + std::to_string(pdu.errindex) + IndexedLabel(pdu.errindex) +
                           ")");
    }
    // An agent whose view leaves a value out still answers: SNMPv2c and v3
    // put an exception in its place, which is no answer to show as OK.
    AgentAnswer answer;
    std::string withheld;
    for (const SystemValue& value : kSystemValues) {
        const netsnmp_variable_list* v = Find(pdu, value.name);
        if (const auto lack = Lack(v, value.type)) {
            withheld += (withheld.empty() ? "" : ", ") + std::string(value.label) + " (" +
                        std::string(*lack) + ")";
        } else {
            Take(answer, *v);
        }
    }
    if (!withheld.empty()) return Failure(Verdict::AgentError, "the agent withholds " + withheld);
    return {Verdict::Ok, {}, std::move(answer), 0};
}

}  // namespace snmpcfg::fleet
