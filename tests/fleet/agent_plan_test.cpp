/*
 * Checks how saved settings, which are all strings, become either an AgentPlan that a query can
 * use or an Unusable with the reason why not. The PlanCheck tests begin with the consistent
 * settings from Saved(), change a few fields and look at which alternative the returned variant
 * holds. Reasons are compared as whole strings, so a changed wording or a quoted password fails a
 * test. ContextEngineIdBytes is tested by itself, since its result is raw bytes.
 */
#include "fleet/agent_plan.h"

#include <gtest/gtest.h>

namespace snmpcfg::fleet {
namespace {

// Assigned as string objects: g++ 12 at -O3 misreads a short literal
// assigned to a std::string (-Wrestrict).
using namespace std::string_literals;

// A file as the dialog saves it for an SNMPv3 user with MD5 and DES.
DeviceSettings Saved() {
    // The three protocol fields have to agree: authentication 1 with privacy 1 gives level 2. A
    // test that changes a protocol to another valid number must change SecurityLevel with it, or
    // the mismatch is what gets reported.
    DeviceSettings s;
    s.AgentIP = "10.1.2.3"s;
    s.AgentPort = "161"s;
    s.Version = "3"s;
    s.SecurityName = "ops"s;
    s.AuthPassword = "auth-secret-1"s;
    s.PrivPassword = "priv-secret-1"s;
    s.AuthProtocol = "1"s;
    s.PrivProtocol = "1"s;
    s.ContextEngineID = ""s;
    s.SecurityLevel = "2"s;
    // Not used by version 3, but set so that the version 0 and 1 rows further down find a
    // community.
    s.GetCommStr = "community-secret"s;
    return s;
}

// One row is one spoiled field: the pointer to member says which string of Saved() to overwrite
// with the value, and the reason is the full text expected.
struct Unusable_ {
    const char* what;
    std::string DeviceSettings::*field;
    const char* value;
    const char* reason;
};

TEST(PlanCheck, SettingsThatNoRequestCouldCarryAreToldWithoutSecrets) {
    // Some rows also fix the order of the checks. With AuthProtocol -1 or PrivProtocol 3 the saved
    // level 2 has nothing valid to match, yet the reason must name the protocol and not the level.
    const Unusable_ cases[] = {
        {"no address", &DeviceSettings::AgentIP, "", "no agent address (AgentIP is empty)"},
        {"host name", &DeviceSettings::AgentIP, "router.example",
         "AgentIP \"router.example\" is not an IPv4 address"},
        {"transport prefix", &DeviceSettings::AgentIP, "tcp:10.1.2.3",
         "AgentIP \"tcp:10.1.2.3\" is not an IPv4 address"},
        {"no port", &DeviceSettings::AgentPort, "", "no agent port (AgentPort is empty)"},
        {"port 0", &DeviceSettings::AgentPort, "0",
         "AgentPort \"0\" is not a port number from 1 to 65535"},
        {"port too high", &DeviceSettings::AgentPort, "65536",
         "AgentPort \"65536\" is not a port number from 1 to 65535"},
        {"port with sign", &DeviceSettings::AgentPort, "+161",
         "AgentPort \"+161\" is not a port number from 1 to 65535"},
        {"version 2", &DeviceSettings::Version, "2", "Version \"2\" is not 0, 1 or 3"},
        {"no version", &DeviceSettings::Version, "", "Version \"\" is not 0, 1 or 3"},
        {"no user", &DeviceSettings::SecurityName, "", "no SNMPv3 user (SecurityName is empty)"},
        {"auth -1", &DeviceSettings::AuthProtocol, "-1", "AuthProtocol \"-1\" is not 0, 1 or 2"},
        {"priv 3", &DeviceSettings::PrivProtocol, "3", "PrivProtocol \"3\" is not 0, 1 or 2"},
        {"IDEA", &DeviceSettings::PrivProtocol, "2",
         "privacy protocol CBC-IDEA is offered by no current agent or SNMP library"},
        {"level", &DeviceSettings::SecurityLevel, "1",
         "SecurityLevel \"1\" does not match the protocols (AuthProtocol 1, PrivProtocol 1 give "
         "2)"},
        {"short auth password", &DeviceSettings::AuthPassword, "short",
         "the authentication password is shorter than 8 characters"},
        {"short priv password", &DeviceSettings::PrivPassword, "",
         "the privacy password is shorter than 8 characters"},
        {"engine not hex", &DeviceSettings::ContextEngineID, "80001f88zz",
         "ContextEngineID \"80001f88zz\" is not hexadecimal"},
        {"engine prefix only", &DeviceSettings::ContextEngineID, "0x",
         "ContextEngineID \"0x\" is not hexadecimal"},
        {"engine odd", &DeviceSettings::ContextEngineID, "0x800",
         "ContextEngineID \"0x800\" has an odd number of digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row, so that one spoiled field cannot hide the next.
        DeviceSettings settings = Saved();
        // The dot binds tighter than the pointer-to-member operator, so this reads as
        // settings.*(c.field).
        settings.*c.field = c.value;
        const Plan plan = PlanCheck(settings);
        ASSERT_TRUE(std::holds_alternative<Unusable>(plan));
        EXPECT_EQ(std::get<Unusable>(plan).reason, c.reason);
    }
}

// Both fields change because the level must not be what gives the reason: the missing
// authentication is.
TEST(PlanCheck, PrivacyWithoutAuthenticationIsRefused) {
    DeviceSettings settings = Saved();
    settings.AuthProtocol = "0"s;
    settings.SecurityLevel = "0"s;
    const Plan plan = PlanCheck(settings);
    ASSERT_TRUE(std::holds_alternative<Unusable>(plan));
    EXPECT_EQ(std::get<Unusable>(plan).reason,
              "privacy without authentication (PrivProtocol 1 with AuthProtocol 0)");
}

TEST(PlanCheck, SavedNumbersMapToTheProtocol) {
    struct Case {
        const char* version;
        const char* auth;
        const char* priv;
        const char* level;
        SnmpVersion wantVersion;
        AuthProtocol wantAuth;
        PrivProtocol wantPriv;
    };
    // Versions 0 and 1 come with empty protocol and level strings, which must not make them
    // unusable. For version 3 the level follows from the protocols: 2 with 0 gives 1, 2 with 1
    // gives 2.
    const Case cases[] = {
        {"0", "", "", "", SnmpVersion::V1, AuthProtocol::None, PrivProtocol::None},
        {"1", "", "", "", SnmpVersion::V2c, AuthProtocol::None, PrivProtocol::None},
        {"3", "0", "0", "0", SnmpVersion::V3, AuthProtocol::None, PrivProtocol::None},
        {"3", "1", "0", "1", SnmpVersion::V3, AuthProtocol::HmacMd5, PrivProtocol::None},
        {"3", "2", "0", "1", SnmpVersion::V3, AuthProtocol::HmacSha, PrivProtocol::None},
        {"3", "2", "1", "2", SnmpVersion::V3, AuthProtocol::HmacSha, PrivProtocol::CbcDes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + c.auth + c.priv);
        DeviceSettings settings = Saved();
        settings.Version = c.version;
        settings.AuthProtocol = c.auth;
        settings.PrivProtocol = c.priv;
        settings.SecurityLevel = c.level;
        // Leading zeros are allowed and the number stays decimal: 161, where an octal reading
        // would give 113.
        settings.AgentPort = "00161"s;
        const Plan plan = PlanCheck(settings);
        // The message is evaluated only when the assertion fails, and then the variant does hold
        // Unusable, so this std::get does not throw on a good plan.
        ASSERT_TRUE(std::holds_alternative<AgentPlan>(plan)) << std::get<Unusable>(plan).reason;
        const AgentPlan& p = std::get<AgentPlan>(plan);
        EXPECT_EQ(p.version, c.wantVersion);
        EXPECT_EQ(p.agentIp, "10.1.2.3");
        EXPECT_EQ(p.port, 161);
        // The protocols that the version 0 and 1 rows name are not compared; for those only the
        // community counts.
        if (c.wantVersion == SnmpVersion::V3) {
            EXPECT_EQ(p.auth, c.wantAuth);
            EXPECT_EQ(p.priv, c.wantPriv);
            EXPECT_EQ(p.securityName, "ops");
        } else {
            EXPECT_EQ(p.community, "community-secret");
        }
    }
}

TEST(ContextEngineIdBytes, HexadecimalWithOrWithoutPrefix) {
    EXPECT_EQ(std::get<std::string>(ContextEngineIdBytes("")), "");
    // The length is given because the second byte is zero; without it the expected string would
    // end after one byte.
    EXPECT_EQ(std::get<std::string>(ContextEngineIdBytes("80001F88")),
              std::string("\x80\x00\x1f\x88", 4));
    EXPECT_EQ(std::get<std::string>(ContextEngineIdBytes("0x80001f88")),
              std::string("\x80\x00\x1f\x88", 4));
    EXPECT_EQ(std::get<std::string>(ContextEngineIdBytes("0XaBcD")), "\xab\xcd");
    // Two digits make a byte: 66 digits would be 33 bytes and are refused, while the 64 digits
    // below give 32 and pass.
    EXPECT_TRUE(std::holds_alternative<Unusable>(ContextEngineIdBytes(std::string(66, 'a'))));
    EXPECT_TRUE(std::holds_alternative<Unusable>(ContextEngineIdBytes("80 00")));
    EXPECT_EQ(std::get<std::string>(ContextEngineIdBytes(std::string(64, 'a'))).size(), 32u);
}

}  // namespace
}  // namespace snmpcfg::fleet
