// The dialog's rules as snmpcfg-set applies them: each change on each
// version, the level that the protocols give, and the dialog's refusals.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "set/device_change.h"
#include "support/fake_clock.h"

namespace snmpcfg::set {
namespace {

using Outcome = DeviceChange::Outcome;

// The key table links each name to a field, so the cases can be written with the file's own key
// names. A key left out keeps the field's default, and a name that is not in the table is dropped
// without a sign.
DeviceSettings Record(std::map<std::string, std::string> values) {
    DeviceSettings record;
    for (const SettingsKey& key : kSettingsKeys) {
        if (auto found = values.find(std::string(key.name)); found != values.end())
            record.*key.field = found->second;
    }
    return record;
}

// The date and time differ from what the fake clock gives, so a record that was stamped again can
// be told from one that kept its old stamp.
const std::map<std::string, std::string> kStale = {
    {"UpdateDate", "1/1/01"}, {"UpdateTime", "1:01:01 am"}, {"SecurityModel", "3"}};

// insert() leaves keys that are already present alone, so a value given by the caller wins over
// the stale one.
std::map<std::string, std::string> With(std::map<std::string, std::string> values) {
    values.insert(kStale.begin(), kStale.end());
    return values;
}

// These records are built at start-up by With, which reads kStale. Objects in one source file are
// initialized in the order they are defined, so kStale has to stay above them.
const auto kV2c = With({{"AgentIP", "10.0.0.1"}, {"AgentPort", "161"}, {"Version", "1"},
                        {"AuthProtocol", "0"}, {"PrivProtocol", "0"}, {"SecurityLevel", "0"},
                        {"GetCommStr", "public"}, {"SetCommStr", "private"}});
const auto kV3NoAuth = With({{"AgentIP", "10.0.0.2"}, {"AgentPort", "161"}, {"Version", "3"},
                             {"SecurityName", "ops"}, {"AuthProtocol", "0"}, {"PrivProtocol", "0"},
                             {"SecurityLevel", "0"}});
const auto kV3AuthPriv = With({{"AgentIP", "10.0.0.3"}, {"AgentPort", "161"}, {"Version", "3"},
                               {"SecurityName", "ops"}, {"AuthPassword", "auth-pass-1"},
                               {"PrivPassword", "priv-pass-1"}, {"AuthProtocol", "1"},
                               {"PrivProtocol", "1"}, {"SecurityLevel", "2"}});

// From here on a bare Secret in this namespace means this function. Secret::ReadCommunity still
// finds the enum, because the lookup of a name before :: ignores functions.
Changes Secret(Secret which, std::string value) {
    Changes changes;
    changes.secrets[static_cast<std::size_t>(which)] = std::move(value);
    return changes;
}

// The stamps are not listed in changed, since the test adds them itself. The reason is compared
// for all outcomes, so it must be "" where the outcome is Changed or AlreadySet.
struct RuleCase {
    std::string name;
    std::map<std::string, std::string> stored;
    Changes changes;
    Outcome outcome;
    std::map<std::string, std::string> changed;  // for Changed: the keys that change, and to what
    std::string reason;                          // for Refused
};

std::ostream& operator<<(std::ostream& out, const RuleCase& c) { return out << c.name; }

// A table initializer has no room for statements, so a lambda fills the Changes in place. The auto
// parameter accepts each lambda's own type.
Changes Make(auto fill) {
    Changes changes;
    fill(changes);
    return changes;
}

const RuleCase kRuleCases[] = {
    {"PortBeyondTheBoxLimit", kV2c, Make([](Changes& c) { c.port = "1161"; }), Outcome::Changed,
     {{"AgentPort", "1161"}}, ""},
    {"HighestPort", kV3AuthPriv, Make([](Changes& c) { c.port = "65535"; }), Outcome::Changed,
     {{"AgentPort", "65535"}}, ""},
    {"ReadCommunityOnV2c", kV2c, Secret(Secret::ReadCommunity, "rotated"), Outcome::Changed,
     {{"GetCommStr", "rotated"}}, ""},
    {"WriteCommunityOnV2c", kV2c, Secret(Secret::WriteCommunity, "rotated-w"), Outcome::Changed,
     {{"SetCommStr", "rotated-w"}}, ""},
    {"UserOnV2c", kV2c, Make([](Changes& c) { c.user = "bob"; }), Outcome::Refused, {},
     "--user is not used by SNMPv2c"},
    {"AuthPasswordOnV2c", kV2c, Secret(Secret::AuthPassword, "auth-pass-2"), Outcome::Refused, {},
     "--auth-password is not used by SNMPv2c"},
    {"ContextNameOnV1", With({{"AgentIP", "10.0.0.1"}, {"Version", "0"}, {"AuthProtocol", "0"},
                              {"PrivProtocol", "0"}, {"SecurityLevel", "0"}}),
     Make([](Changes& c) { c.contextName = "ctx"; }), Outcome::Refused, {},
     "--context-name is not used by SNMPv1"},
    {"AuthProtocolOnV2c", kV2c, Make([](Changes& c) { c.authProtocol = AuthProtocol::HmacSha; }),
     Outcome::Refused, {}, "--auth-protocol is not used by SNMPv2c"},
    {"MigrateV2cToV3AuthPriv", kV2c,
     Make([](Changes& c) {
         // No change names SecurityLevel; the expected 2 follows from both protocols being set.
         // The communities are missing from the expected keys, so "public" and "private" must
         // survive the move to V3.
         c.version = SnmpVersion::V3;
         c.user = "ops";
         c.authProtocol = AuthProtocol::HmacMd5;
         c.privProtocol = PrivProtocol::CbcDes;
         c.secrets[static_cast<std::size_t>(Secret::AuthPassword)] = "auth-pass-2";
         c.secrets[static_cast<std::size_t>(Secret::PrivPassword)] = "priv-pass-2";
     }),
     Outcome::Changed,
     {{"Version", "3"}, {"SecurityName", "ops"}, {"AuthProtocol", "1"}, {"PrivProtocol", "1"},
      {"SecurityLevel", "2"}, {"AuthPassword", "auth-pass-2"}, {"PrivPassword", "priv-pass-2"}},
     ""},
    {"V3AloneIsNoAuthNoPriv", kV2c, Make([](Changes& c) { c.version = SnmpVersion::V3; }),
     Outcome::Changed, {{"Version", "3"}}, ""},
    {"ReadCommunityOnV3", kV3NoAuth, Secret(Secret::ReadCommunity, "rotated"), Outcome::Refused,
     {}, "--read-community is not used by SNMPv3"},
    {"AuthNoneDropsPrivacy", kV3AuthPriv,
     Make([](Changes& c) { c.authProtocol = AuthProtocol::None; }), Outcome::Changed,
     {{"AuthProtocol", "0"}, {"PrivProtocol", "0"}, {"SecurityLevel", "0"}}, ""},
    {"PrivacyNeedsAuthentication", kV3NoAuth,
     Make([](Changes& c) { c.privProtocol = PrivProtocol::CbcDes; }), Outcome::Refused, {},
     "--priv-protocol needs an authentication protocol"},
    {"AuthPasswordNeedsAuthentication", kV3NoAuth, Secret(Secret::AuthPassword, "auth-pass-2"),
     Outcome::Refused, {}, "--auth-password needs an authentication protocol"},
    {"PrivNoneIsAuthNoPriv", kV3AuthPriv,
     Make([](Changes& c) { c.privProtocol = PrivProtocol::None; }), Outcome::Changed,
     {{"PrivProtocol", "0"}, {"SecurityLevel", "1"}}, ""},
    {"PrivPasswordNeedsPrivacy", kV3AuthPriv,
     Make([](Changes& c) {
         // The stored record does have a privacy protocol. The refusal shows that a password is
         // judged against the protocols as they stand after the same command's changes, not as
         // they were stored.
         c.privProtocol = PrivProtocol::None;
         c.secrets[static_cast<std::size_t>(Secret::PrivPassword)] = "priv-pass-2";
     }),
     Outcome::Refused, {}, "--priv-password needs a privacy protocol"},
    {"ShaAndIdeaAreAuthPriv", kV3NoAuth,
     Make([](Changes& c) {
         // Neither the record nor the change holds a password, yet the level becomes 2: it follows
         // from the protocols alone, whichever ones they are.
         c.authProtocol = AuthProtocol::HmacSha;
         c.privProtocol = PrivProtocol::CbcIdea;
     }),
     Outcome::Changed, {{"AuthProtocol", "2"}, {"PrivProtocol", "2"}, {"SecurityLevel", "2"}}, ""},
    {"LeavingV3KeepsProtocolsAndLevel", kV3AuthPriv,
     Make([](Changes& c) { c.version = SnmpVersion::V1; }), Outcome::Changed, {{"Version", "0"}},
     ""},
    {"ContextOnV3", kV3AuthPriv,
     Make([](Changes& c) {
         // The user and the context name are refused on V2c and V1 above, but on V3 all three are
         // taken in one change. The protocols are untouched, so the level stays 2 and is not told.
         c.contextEngineId = "80000000010203";
         c.contextName = "ctx";
         c.user = "ops2";
     }),
     Outcome::Changed,
     {{"ContextEngineID", "80000000010203"}, {"ContextName", "ctx"}, {"SecurityName", "ops2"}}, ""},
    {"PortAlreadyHeld", kV2c, Make([](Changes& c) { c.port = "161"; }), Outcome::AlreadySet, {},
     ""},
    {"ProtocolsAlreadyHeld", kV3AuthPriv,
     Make([](Changes& c) {
         // Each value equals what is stored, the protocols as "1" and the password as the same
         // text. A secret is thus compared with the record too, and giving it again does not count
         // as a change.
         c.authProtocol = AuthProtocol::HmacMd5;
         c.privProtocol = PrivProtocol::CbcDes;
         c.secrets[static_cast<std::size_t>(Secret::AuthPassword)] = "auth-pass-1";
     }),
     Outcome::AlreadySet, {}, ""},
    // The dialog's OK and fill refuse these records in their own words.
    {"FirstGroupZero", With({{"AgentIP", "0.1.2.3"}, {"Version", "1"}, {"AuthProtocol", "0"},
                             {"PrivProtocol", "0"}, {"SecurityLevel", "0"}}),
     Make([](Changes& c) { c.port = "162"; }), Outcome::Refused, {},
     "Warning : IP Address is invalid!"},
    {"FirstGroupAbove223", With({{"AgentIP", "224.1.2.3"}, {"Version", "1"}, {"AuthProtocol", "0"},
                                 {"PrivProtocol", "0"}, {"SecurityLevel", "0"}}),
     Make([](Changes& c) { c.port = "162"; }), Outcome::Refused, {},
     "Warning : IP Address is invalid!"},
    {"RecordTheFormCannotFill", With({{"AgentIP", "10.0.0.9"}, {"Version", "x"}}),
     Make([](Changes& c) { c.port = "162"; }), Outcome::Refused, {},
     "Form initial failure! (Version is not a whole number)"},
};

class Rules : public ::testing::TestWithParam<RuleCase> {};

// The record's own address is passed as the device's address, so the refusal for a file that holds
// another device cannot mask the rule under test.
TEST_P(Rules, FollowTheDialog) {
    const RuleCase& c = GetParam();
    const DeviceSettings stored = Record(c.stored);
    const test::FakeClock clock;
    const DeviceChange change =
        ChangeDevice(stored, "/folder/", stored.AgentIP, c.changes, clock);
    ASSERT_EQ(change.outcome, c.outcome) << change.reason;
    EXPECT_EQ(change.reason, c.reason);
    // A refusal and an unchanged record both end here: they must tell no keys, and the record is
    // not looked at.
    if (c.outcome != Outcome::Changed) {
        EXPECT_TRUE(change.keys.empty());
        return;
    }
    // Every key keeps its value but the changed ones and the stamps.
    auto expected = c.stored;
    // For AuthNoneDropsPrivacy this turns AuthProtocol 1, PrivProtocol 1 and SecurityLevel 2 into
    // three zeros, while AuthPassword stays "auth-pass-1".
    for (const auto& [key, value] : c.changed) expected[key] = value;
    expected["UpdateDate"] = "5/2/03";
    expected["UpdateTime"] = "3:04:05 pm";
    for (const SettingsKey& key : kSettingsKeys) {
        // Looking up a key that the case does not list adds it as an empty string, so such a field
        // must be empty in the result. kV2c, for example, has no SecurityName.
        EXPECT_EQ(change.record.*key.field, expected[std::string(key.name)]) << key.name;
    }
    // The keys told are exactly those that change, a secret without its values.
    std::map<std::string, std::string> told;
    for (const KeyChange& key : change.keys) {
        // The key's name decides here what counts as a secret: "Password" and "CommStr" match
        // AuthPassword, PrivPassword, GetCommStr and SetCommStr. A new secret key with another
        // kind of name needs adding here.
        const bool secret = key.key.find("Password") != std::string_view::npos ||
                            key.key.find("CommStr") != std::string_view::npos;
        EXPECT_EQ(key.secret, secret) << key.key;
        if (secret) {
            EXPECT_TRUE(key.before.empty() && key.after.empty()) << key.key;
        }
        // A secret's change carries no value, so the expected one is filled in to let the maps
        // compare; its real value was checked in the record above. at() throws for a secret that
        // the case does not expect, which fails the test.
        told[std::string(key.key)] = secret ? c.changed.at(std::string(key.key)) : key.after;
    }
    // Neither UpdateDate nor UpdateTime is in the expected map, so a change that told its new
    // stamps would fail here.
    EXPECT_EQ(told, c.changed);
}

INSTANTIATE_TEST_SUITE_P(EachChangeOnEachVersion, Rules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& param) { return param.param.name; });

// An empty stored record stands for a device without one. The expectation starts from
// NewDeviceSettings, so a new default for a field not overwritten below needs no edit here.
TEST(NewRecord, TakesTheDialogsDefaultsAndTheAddress) {
    Changes changes;
    changes.port = "1161";
    const test::FakeClock clock;
    const DeviceChange change = ChangeDevice({}, "/folder/", "10.9.8.7", changes, clock);
    ASSERT_EQ(change.outcome, Outcome::Changed) << change.reason;
    DeviceSettings expected = NewDeviceSettings();
    expected.AgentIP = "10.9.8.7";
    expected.AgentPort = "1161";
    expected.SetCommStr = "";  // the dialog without "/W" empties the write community
    expected.UpdateDate = "5/2/03";
    expected.UpdateTime = "3:04:05 pm";
    expected.SecurityModel = "3";
    for (const SettingsKey& key : kSettingsKeys)
        EXPECT_EQ(change.record.*key.field, expected.*key.field) << key.name;
}

TEST(NewRecord, AnAddressTheDialogRefusesIsRefused) {
    Changes changes;
    changes.port = "1161";
    // The first two hold a slash, which would matter in a file named after the address. The other
    // two have a first group below 1 and above 223. All get the same message.
    for (const std::string address : {"a/b", "../x", "0.0.0.1", "250.1.1.1"}) {
        const DeviceChange change = ChangeDevice({}, "/folder/", address, changes);
        EXPECT_EQ(change.outcome, Outcome::Refused) << address;
        EXPECT_EQ(change.reason, "Warning : IP Address is invalid!") << address;
    }
}

// The port change is valid for this record, as PortBeyondTheBoxLimit shows, so the address is the
// sole cause of the refusal. The reason names the stored address, not the one asked for.
TEST(StoredRecord, NamingAnotherDeviceIsRefused) {
    DeviceSettings stored = Record(kV2c);
    Changes changes;
    changes.port = "1161";
    const DeviceChange change = ChangeDevice(stored, "/folder/", "10.0.0.77", changes);
    EXPECT_EQ(change.outcome, Outcome::Refused);
    EXPECT_EQ(change.reason, "the file holds another device's address, 10.0.0.1");
}

}  // namespace
}  // namespace snmpcfg::set
