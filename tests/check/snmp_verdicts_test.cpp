/*
 * Checks how a failed SNMP query is turned into a verdict and a readable reason. A Net-SNMP error
 * code goes through ErrorOutcome, while a query that got no reply goes through SilenceOutcome.
 * Both also take the plan, since its user name, version and privacy protocol shape the result.
 */
#include "check/snmp_verdicts.h"

#include <gtest/gtest.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

namespace snmpcfg::check {
namespace {

// Both passwords contain "secret", the word the tests search for to catch a leak into a reason.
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
    // Several conditions have two library codes, one general and one from the USM, and both must
    // give the same verdict.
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
        // Reasons may name the user but must not show a password.
        EXPECT_EQ(outcome.reason.find("secret"), std::string::npos);
    }
    EXPECT_EQ(ErrorOutcome(SNMPERR_UNKNOWN_USER_NAME, plan).reason, "unknown user name \"ops\"");
}

// The second argument tells whether engine discovery was answered. If it was, the agent is
// reachable, so later silence with privacy on points to the privacy settings; without privacy it
// stays NoAnswer.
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

}  // namespace
}  // namespace snmpcfg::check
