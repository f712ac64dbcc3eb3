/*
 * Tests the three ways a query can end: ErrorOutcome for a library error, SilenceOutcome for no
 * reply, and AnswerOutcome for a response that arrived. Each returns a QueryOutcome with a verdict
 * and a reason. No agent runs here: the errors are net-snmp constants and the responses are PDUs
 * built in memory by Response and AddAnswers.
 */
#include "fleet/snmp_verdicts.h"

#include <gtest/gtest.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "fleet/system_oids.h"

namespace snmpcfg::fleet {
namespace {

// Both passwords contain the word "secret", so a single search of a reason finds a leak of either
// one.
AgentPlan V3Plan(PrivProtocol priv) {
    AgentPlan plan;
    plan.version = SnmpVersion::V3;
    plan.securityName = "ops";
    plan.auth = AuthProtocol::HmacSha;
    plan.priv = priv;
    plan.authPassword = "auth-secret-77";
    plan.privPassword = "priv-secret-78";
    return plan;
}

TEST(ErrorOutcome, ReportsAndLibraryErrorsBecomeVerdicts) {
    const AgentPlan plan = V3Plan(PrivProtocol::CbcDes);
    // Several failures have two codes in net-snmp, a general one and a USM one; both must lead to
    // the same verdict.
    const std::pair<int, Verdict> cases[] = {
        {SNMPERR_UNKNOWN_USER_NAME, Verdict::UnknownUser},
        {SNMPERR_USM_UNKNOWNSECURITYNAME, Verdict::UnknownUser},
        {SNMPERR_AUTHENTICATION_FAILURE, Verdict::WrongAuth},
        {SNMPERR_USM_AUTHENTICATIONFAILURE, Verdict::WrongAuth},
        {SNMPERR_DECRYPTION_ERR, Verdict::WrongPriv},
        {SNMPERR_USM_DECRYPTIONERROR, Verdict::WrongPriv},
        {SNMPERR_UNKNOWN_ENG_ID, Verdict::UnknownEngine},
        {SNMPERR_USM_UNKNOWNENGINEID, Verdict::UnknownEngine},
        {SNMPERR_UNSUPPORTED_SEC_LEVEL, Verdict::AgentError},
        {SNMPERR_NOT_IN_TIME_WINDOW, Verdict::AgentError},
        {SNMPERR_TIMEOUT, Verdict::NoAnswer},
        {SNMPERR_BAD_ADDRESS, Verdict::Failed},
        {SNMPERR_NO_SOCKET, Verdict::Failed},
    };
    for (const auto& [error, verdict] : cases) {
        SCOPED_TRACE(error);
        const QueryOutcome outcome = ErrorOutcome(error, plan);
        EXPECT_EQ(outcome.verdict, verdict);
        EXPECT_FALSE(outcome.reason.empty());
        EXPECT_EQ(outcome.reason.find("secret"), std::string::npos);
    }
    EXPECT_EQ(ErrorOutcome(SNMPERR_UNKNOWN_USER_NAME, plan).reason, "unknown user name \"ops\"");
}

// The flag tells whether discovery succeeded. If it did, the agent is reachable, so silence with
// privacy on points to the privacy settings; without privacy it remains a plain NoAnswer.
TEST(SilenceOutcome, WhatTheSilenceMeansDependsOnVersionDiscoveryAndPrivacy) {
    AgentPlan community;
    community.version = SnmpVersion::V2c;
    community.community = "community-secret";
    EXPECT_EQ(SilenceOutcome(community, false).reason,
              "no answer: wrong community, or the agent is unreachable");
    EXPECT_EQ(SilenceOutcome(V3Plan(PrivProtocol::CbcDes), false).reason,
              "no answer: the agent is unreachable");
    EXPECT_EQ(SilenceOutcome(V3Plan(PrivProtocol::CbcDes), true).verdict, Verdict::WrongPriv);
    EXPECT_EQ(SilenceOutcome(V3Plan(PrivProtocol::None), true).verdict, Verdict::NoAnswer);
}

// A response that holds the four values, less those named in `left`, which
// the agent put as the exception `exception` (or left out, for 0).
struct Response {
    // snmp_pdu_create presets both fields to -1, which would not read as "no error".
    Response() { pdu->errstat = pdu->errindex = 0; }  // as an answer off the wire has them
    ~Response() { snmp_free_pdu(pdu); }
    // Created before the constructor body runs, which already writes to it. Freeing the PDU also
    // frees the variables added to it.
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
};

// Adds the values in the order sysName, sysDescr, sysObjectID, sysUpTime. The library copies each
// value, so the local arrays may go out of scope.
void AddAnswers(netsnmp_pdu* pdu, const oid* left, u_char exception) {
    const char name[] = "core-7";
    const char descr[] = "Router\nline two";
    const oid enterprise[] = {1, 3, 6, 1, 4, 1, 8072};
    const long ticks = 123456;
    const auto add = [&](const oid* at, u_char type, const void* value, std::size_t length) {
        // Compares pointers, not contents: a caller must pass the kSys array itself, or nullptr to
        // leave nothing out.
        if (at != left) {
            snmp_pdu_add_variable(pdu, at, kSysOidLength, type, value, length);
        } else if (exception != 0) {
            snmp_pdu_add_variable(pdu, at, kSysOidLength, exception, nullptr, 0);
        }
    };
    // Value lengths are in bytes. Strings drop their closing NUL, and the object id passes its
    // full size, not its seven elements; kSysOidLength, for the names, does count elements.
    add(kSysName, ASN_OCTET_STR, name, sizeof name - 1);
    add(kSysDescr, ASN_OCTET_STR, descr, sizeof descr - 1);
    add(kSysObjectID, ASN_OBJECT_ID, enterprise, sizeof enterprise);
    add(kSysUpTime, ASN_TIMETICKS, &ticks, sizeof ticks);
}

TEST(AnswerOutcome, EveryValueOrAClearReasonWhyNot) {
    AgentPlan plan;
    const struct {
        const oid* left;
        u_char exception;
        const char* reason;
    } cases[] = {
        {nullptr, 0, ""},
        {kSysName, SNMP_NOSUCHOBJECT, "the agent withholds sysName.0 (noSuchObject)"},
        {kSysUpTime, SNMP_NOSUCHINSTANCE, "the agent withholds sysUpTime.0 (noSuchInstance)"},
        {kSysObjectID, SNMP_ENDOFMIBVIEW, "the agent withholds sysObjectID.0 (endOfMibView)"},
        {kSysDescr, 0, "the agent withholds sysDescr.0 (not in the answer)"},
        {kSysName, ASN_INTEGER, "the agent withholds sysName.0 (a value of another type)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // A new PDU for each row, since adding variables appends to those already there.
        Response response;
        AddAnswers(response.pdu, c.left, c.exception);
        const QueryOutcome outcome = AnswerOutcome(*response.pdu, plan);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(outcome.verdict, c.left ? Verdict::AgentError : Verdict::Ok);
        if (c.left == nullptr) {
            EXPECT_EQ(outcome.answer.sysName, "core-7");
            EXPECT_EQ(outcome.answer.sysDescr, "Router\nline two");
            EXPECT_EQ(outcome.answer.sysObjectID, "1.3.6.1.4.1.8072");
            EXPECT_EQ(outcome.answer.sysUpTime, 123456u);
        }
    }
}

// The index counts from 1, so 4 is sysUpTime.0. This response holds no variables, so the name has
// to come from the index alone. Index 0 points at no value and must still give AgentError.
TEST(AnswerOutcome, AnErrorStatusNamesTheValueItPointsAt) {
    Response response;
    response.pdu->errstat = SNMP_ERR_NOSUCHNAME;
    response.pdu->errindex = 4;
    EXPECT_EQ(AnswerOutcome(*response.pdu, AgentPlan{}).reason,
              "error status from the agent: (noSuchName) There is no such variable name in this "
              "MIB. (index 4: sysUpTime.0)");
    response.pdu->errindex = 0;
    EXPECT_EQ(AnswerOutcome(*response.pdu, AgentPlan{}).verdict, Verdict::AgentError);
}

}  // namespace
}  // namespace snmpcfg::fleet
