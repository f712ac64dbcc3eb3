// Hands the checker's answer handling any response or report that Net-SNMP
// could pass on: any command, error status and index, and variables with any
// name among those asked for, any type, length and bytes. The verdict must be
// consistent, and its line and JSON object safe to show.

#include <fuzzer/FuzzedDataProvider.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/check_result.h"
#include "fleet/output_text.h"
#include "fleet/snmp_sessions.h"
#include "fleet/snmp_verdicts.h"
#include "fleet/system_oids.h"
#include "support/fuzz_check.h"

namespace {

using namespace snmpcfg::check;
using namespace snmpcfg::fleet;
using snmpcfg::AuthProtocol;
using snmpcfg::PrivProtocol;
using snmpcfg::SnmpVersion;

// usmStats counters 1.3.6.1.6.3.15.1.1.<n>.0 that a report names.
constexpr oid kUsmStats[] = {1, 3, 6, 1, 6, 3, 15, 1, 1, 0, 0};

// The types the library builds variables of, the exceptions of SNMPv2 among
// them; sometimes any byte at all.
constexpr std::array<u_char, 15> kTypes = {
    ASN_INTEGER,   ASN_OCTET_STR,     ASN_NULL,            ASN_OBJECT_ID,    ASN_IPADDRESS,
    ASN_COUNTER,   ASN_GAUGE,         ASN_TIMETICKS,       ASN_OPAQUE,       ASN_COUNTER64,
    ASN_BIT_STR,   SNMP_NOSUCHOBJECT, SNMP_NOSUCHINSTANCE, SNMP_ENDOFMIBVIEW, ASN_UINTEGER,
};

std::vector<oid> ConsumeName(FuzzedDataProvider& data) {
    const auto which = data.ConsumeIntegralInRange<std::size_t>(0, std::size(kSystemValues) + 1);
    if (which < std::size(kSystemValues)) {
        const oid* name = kSystemValues[which].name;
        return {name, name + kSysOidLength};
    }
    if (which == std::size(kSystemValues)) {
        std::vector<oid> name(std::begin(kUsmStats), std::end(kUsmStats));
        name[9] = data.ConsumeIntegralInRange<oid>(0, 8);
        return name;
    }
    std::vector<oid> name(data.ConsumeIntegralInRange<std::size_t>(1, 12));
    for (oid& part : name) part = data.ConsumeIntegral<std::uint32_t>();
    return name;
}

void AddAnyVariable(FuzzedDataProvider& data, netsnmp_pdu& pdu) {
    const std::vector<oid> name = ConsumeName(data);
    const u_char type = data.ConsumeBool() ? data.PickValueInArray(kTypes)
                                           : data.ConsumeIntegral<u_char>();
    // Integers the library takes in 1, 2, 4 or 8 bytes.
    const std::string value = data.ConsumeBool()
                                  ? data.ConsumeBytesAsString(data.PickValueInArray({1, 2, 4, 8}))
                                  : data.ConsumeRandomLengthString(600);
    // A type or length that the library refuses leaves the variable out, as
    // its parser would drop the packet.
    snmp_pdu_add_variable(&pdu, name.data(), name.size(), type, value.data(), value.size());
}

// Mostly the value asked for at this place, of its own type and with any
// bytes, so that whole answers come up often; otherwise anything.
void AddVariable(FuzzedDataProvider& data, netsnmp_pdu& pdu, std::size_t place) {
    if (data.ConsumeBool()) return AddAnyVariable(data, pdu);
    const SystemValue& asked = kSystemValues[place % std::size(kSystemValues)];
    std::string value = data.ConsumeRandomLengthString(600);
    if (asked.type == ASN_TIMETICKS) value.resize(sizeof(long));
    if (asked.type == ASN_OBJECT_ID) value.resize(value.size() / sizeof(oid) * sizeof(oid));
    snmp_pdu_add_variable(&pdu, asked.name, kSysOidLength, asked.type, value.data(),
                          value.size());
}

AgentPlan ConsumePlan(FuzzedDataProvider& data) {
    AgentPlan plan;
    plan.agentIp = "127.0.0.1";
    plan.port = 161;
    plan.version = data.PickValueInArray({SnmpVersion::V1, SnmpVersion::V2c, SnmpVersion::V3});
    plan.securityName = "ops";
    plan.auth = data.PickValueInArray({AuthProtocol::None, AuthProtocol::HmacMd5});
    plan.priv = plan.auth == AuthProtocol::None ? PrivProtocol::None
                                                : data.PickValueInArray({PrivProtocol::None,
                                                                         PrivProtocol::CbcDes});
    return plan;
}

// A shown line: one line of printable text, left as it is by another pass.
void CheckLine(const std::string& line) {
    for (const char c : line) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    Check(Printable(line) == line);
}

// The JSON object: printable ASCII on one line that parses back to the verdict.
void CheckJson(const std::string& text, const CheckResult& result) {
    for (const char c : text) Check(c >= 0x20 && c < 0x7F);
    const auto parsed = nlohmann::json::parse(text);
    Check(parsed["verdict"] == VerdictName(result.verdict));
    Check(parsed["ok"] == (result.verdict == Verdict::Ok));
    Check(parsed.contains("sysName") == (result.verdict == Verdict::Ok));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ReadySnmpLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const AgentPlan plan = ConsumePlan(data);
    // Where the data runs out, a clean response with the four values.
    netsnmp_pdu* pdu = snmp_pdu_create(data.ConsumeBool() ? SNMP_MSG_REPORT : SNMP_MSG_RESPONSE);
    if (data.ConsumeBool()) {
        pdu->errstat = data.ConsumeIntegral<long>();
        pdu->errindex = data.ConsumeIntegral<long>();
    }
    const std::size_t count =
        data.ConsumeBool() ? data.ConsumeIntegralInRange<std::size_t>(0, 8) : 4;
    for (std::size_t place = 0; place < count; ++place) AddVariable(data, *pdu, place);

    const QueryOutcome outcome = AnswerOutcome(*pdu, plan);
    const bool clean = pdu->command == SNMP_MSG_RESPONSE && pdu->errstat == SNMP_ERR_NOERROR;
    snmp_free_pdu(pdu);
    // OK only for a clean response, and then with the uptime; a failure says why.
    Check(outcome.verdict != Verdict::Ok || clean);
    Check((outcome.verdict == Verdict::Ok) == outcome.reason.empty());
    if (outcome.verdict == Verdict::Ok) Check(outcome.answer.sysUpTime.has_value());

    CheckResult result;
    result.address = "127.0.0.1";
    result.verdict = outcome.verdict;
    result.reason = outcome.reason;
    result.answer = outcome.answer;
    CheckLine(ResultLine(result));
    CheckJson(ResultJson(result), result);
    return 0;
}
