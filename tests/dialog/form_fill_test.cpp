/*
 * Follows FormCreate as it fills the form. With a stored address the form shows the record; with a
 * blank one it takes only the address and the write community from the switches. Version,
 * authentication, privacy and security level are texts that must convert to numbers: a failing one
 * stops the fill there, keeps what is already shown and reports one message. After a full fill
 * from a record the authentication rule runs last and settles the privacy index and the security
 * level. The fixture builds its form before a test changes settings or switches, which works
 * because FormCreate is what reads them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/form_fixture.h"

namespace snmpcfg {
namespace {

using test::FormTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The communities that the form starts with.
constexpr const char* kRCommDesign = "public";
constexpr const char* kWCommDesign = "private";

// A record as a loaded file leaves it; the command line names another address.
class StoredFill : public FormTest {
protected:
    // The initialiser is positional, so its order must follow the members of DeviceSettings: the
    // level "0", for example, sits between the engine ID and the context name. The switches carry
    // values unlike the record's, so that a test can tell which source a box was filled from.
    void SetUp() override {
        settings = {"10.1.2.3", "99", "3",   "admin", "authpw", "privpw", "1", "2",
                    "engine",   "0",  "ctx", "getc",  "setc",   "",       "",  ""};
        switches.InitialIp = "192.168.0.9";
        switches.WriteCommunity = "cmdline";
    }
};

TEST_F(StoredFill, ShowsEveryStoredField) {
    form.FormCreate(form);
    EXPECT_THAT(host.messages, IsEmpty());
    EXPECT_EQ(form.Caption(), "Device SNMP Configuration : 10.1.2.3");
    EXPECT_EQ(form.ED_IP.Text(), "10.1.2.3");
    EXPECT_EQ(form.ED_Port.Text(), "99");
    EXPECT_EQ(form.RG_SNMPProtoclVersion.ItemIndex(), 2);
    EXPECT_THAT(form.CB_UserName.Items(), ElementsAre("admin"));
    EXPECT_EQ(form.CB_UserName.Text(), "admin");
    EXPECT_EQ(form.ED_AuthPassword.Text(), "authpw");
    EXPECT_EQ(form.ED_PrivPassword.Text(), "privpw");
    EXPECT_EQ(form.ED_ContextID.Text(), "engine");
    EXPECT_EQ(form.ED_ContextName.Text(), "ctx");
    EXPECT_EQ(form.CB_AuthProtocol.ItemIndex(), 1);
    EXPECT_EQ(form.CB_PrivProtocol.ItemIndex(), 2);
    EXPECT_EQ(form.CB_SecurityLevel.ItemIndex(), 2);  // from the protocols, not the stored 0
    EXPECT_EQ(form.ED_RComm.Text(), "getc");
    EXPECT_EQ(form.ED_WComm.Text(), "setc");
    // Version 3 turns the community box off, yet it holds the stored text, since program writes
    // also reach a disabled box.
    EXPECT_FALSE(form.ED_RComm.Enabled());
    EXPECT_TRUE(form.ED_AuthPassword.Enabled());
    EXPECT_TRUE(form.ED_PrivPassword.Enabled());
    EXPECT_EQ(form.StatusBar1.Panels[0].Text, "");
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, "");
    EXPECT_EQ(host.closes, 0);
}

struct VersionCase {
    std::string stored;
    int index;
};

std::ostream& operator<<(std::ostream& out, const VersionCase& c) {
    return out << '"' << c.stored << '"';
}

class StoredVersion : public StoredFill, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(StoredVersion, SelectsItsButton) {
    settings.Version = GetParam().stored;
    form.FormCreate(form);
    EXPECT_THAT(host.messages, IsEmpty());
    EXPECT_EQ(form.RG_SNMPProtoclVersion.ItemIndex(), GetParam().index);
    EXPECT_EQ(form.ED_RComm.Enabled(), GetParam().index != 2);
    EXPECT_EQ(form.CB_UserName.Enabled(), GetParam().index == 2);
}

// Numbers past the last button end on index 2 and those below -1 on -1, matching the clamping of
// RadioGroup::SetItemIndex. A leading blank converts, whereas the trailing one in the "1 " failure
// case does not.
INSTANTIATE_TEST_SUITE_P(Mapping, StoredVersion,
                         ::testing::Values(VersionCase{"0", 0}, VersionCase{"1", 1},
                                           VersionCase{"2", 2}, VersionCase{"3", 2},
                                           VersionCase{"4", 2}, VersionCase{"7", 2},
                                           VersionCase{"-1", -1}, VersionCase{"-2", -1},
                                           VersionCase{"-100", -1}, VersionCase{" 1", 1}));

// How far the fill got before the failing conversion.
enum Reached { AddressAndPort, ThroughPasswords, ThroughAuth, ThroughPriv };

// The member pointer lets one test body spoil whichever text the row names.
struct FailureCase {
    std::string DeviceSettings::*field;
    std::string text;
    Reached reached;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << "failing text \"" << c.text << "\", reached " << c.reached;
}

class FailedFill : public StoredFill, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedFill, KeepsWhatWasFilledAndReportsOnce) {
    const FailureCase c = GetParam();
    settings.*c.field = c.text;
    form.FormCreate(form);

    EXPECT_THAT(host.messages, ElementsAre("Form initial failure!"));
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(form.Caption(), "Device SNMP Configuration : 10.1.2.3");
    EXPECT_EQ(form.ED_IP.Text(), "10.1.2.3");
    EXPECT_EQ(form.ED_Port.Text(), "99");

    // The comparisons with >= rely on the order of Reached, which must stay the order in which the
    // fill proceeds.
    const bool v3Filled = c.reached >= ThroughPasswords;
    EXPECT_EQ(form.RG_SNMPProtoclVersion.ItemIndex(), v3Filled ? 2 : 0);
    EXPECT_EQ(form.CB_UserName.Items(),
              v3Filled ? std::vector<std::string>{"admin"} : std::vector<std::string>{});
    EXPECT_EQ(form.CB_UserName.Text(), v3Filled ? "admin" : "");
    EXPECT_EQ(form.ED_ContextID.Text(), v3Filled ? "engine" : "");
    EXPECT_EQ(form.ED_ContextName.Text(), v3Filled ? "ctx" : "");
    EXPECT_EQ(form.ED_AuthPassword.Text(), v3Filled ? "authpw" : "");
    EXPECT_EQ(form.ED_PrivPassword.Text(), v3Filled ? "privpw" : "");
    // Where the fill stopped earlier the index is 0, not the -1 of the layout, so FormCreate
    // selects the first items before it converts the record.
    EXPECT_EQ(form.CB_AuthProtocol.ItemIndex(), c.reached >= ThroughAuth ? 1 : 0);
    EXPECT_EQ(form.CB_PrivProtocol.ItemIndex(), c.reached >= ThroughPriv ? 2 : 0);
    // In the "1 " row authentication 1 and privacy 2 are already selected, but index writes on
    // these lists raise no event, so no rule has derived a level from them.
    EXPECT_EQ(form.CB_SecurityLevel.ItemIndex(), 0);
    // The communities are written after the last conversion, so each failure leaves their starting
    // texts.
    EXPECT_EQ(form.ED_RComm.Text(), kRCommDesign);
    EXPECT_EQ(form.ED_WComm.Text(), kWCommDesign);

    // The closing authentication rule never ran: the states are those of the
    // last version rule, taken while no authentication was selected.
    EXPECT_EQ(form.ED_RComm.Enabled(), !v3Filled);
    EXPECT_EQ(form.CB_UserName.Enabled(), v3Filled);
    EXPECT_FALSE(form.ED_AuthPassword.Enabled());
    EXPECT_FALSE(form.CB_PrivProtocol.Enabled());
    EXPECT_FALSE(form.ED_PrivPassword.Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedFill,
    ::testing::Values(FailureCase{&DeviceSettings::Version, "", AddressAndPort},
                      FailureCase{&DeviceSettings::Version, "v3", AddressAndPort},
                      FailureCase{&DeviceSettings::AuthProtocol, "abc", ThroughPasswords},
                      FailureCase{&DeviceSettings::PrivProtocol, "", ThroughAuth},
                      FailureCase{&DeviceSettings::SecurityLevel, "1 ", ThroughPriv}));

// Version "0" keeps the user name off, but the stored authentication still turns on its password
// and the privacy list. Privacy "0" leaves the privacy password off and the level at 1.
TEST_F(StoredFill, AuthenticationRuleRunsLastWhateverTheVersion) {
    settings.Version = "0";
    settings.AuthProtocol = "1";
    settings.PrivProtocol = "0";
    form.FormCreate(form);
    EXPECT_TRUE(form.ED_RComm.Enabled());
    EXPECT_FALSE(form.CB_UserName.Enabled());
    EXPECT_TRUE(form.ED_AuthPassword.Enabled());
    EXPECT_TRUE(form.CB_PrivProtocol.Enabled());
    EXPECT_FALSE(form.ED_PrivPassword.Enabled());
    EXPECT_EQ(form.CB_SecurityLevel.ItemIndex(), 1);
}

// Without authentication, privacy falls back to 0: "0" with "1" ends at 0, 0 and level 0. An
// authentication of 5 lies outside the three items, so it selects nothing and counts as none.
// Privacy 7 also selects nothing, and with authentication 2 the level is 1. The last row shows
// that numbers with the prefixes $ and 0x convert.
TEST_F(StoredFill, ProtocolsEndAsTheAuthenticationRuleLeavesThem) {
    const struct {
        std::string auth, priv;
        int authIndex, privIndex, level;
    } cases[] = {
        {"0", "1", 0, 0, 0}, {"5", "2", -1, 0, 0}, {"2", "7", 2, -1, 1}, {"$2", "0x1", 2, 1, 2}};
    for (const auto& c : cases) {
        DeviceSettings stored = settings;
        stored.AuthProtocol = c.auth;
        stored.PrivProtocol = c.priv;
        test::RecordingHost quiet;
        TConfigForm fresh(stored, switches, quiet, clock);
        fresh.FormCreate(fresh);
        EXPECT_THAT(quiet.messages, IsEmpty());
        EXPECT_EQ(fresh.CB_AuthProtocol.ItemIndex(), c.authIndex) << c.auth << " " << c.priv;
        EXPECT_EQ(fresh.CB_PrivProtocol.ItemIndex(), c.privIndex) << c.auth << " " << c.priv;
        EXPECT_EQ(fresh.CB_SecurityLevel.ItemIndex(), c.level) << c.auth << " " << c.priv;
    }
}

// Empty texts are not skipped: they replace "161", "public" and "private", and an empty user name
// still becomes a selected item. An empty version, by contrast, fails the fill.
TEST_F(StoredFill, EmptyTextsEmptyTheirBoxes) {
    settings.SecurityName = "";
    settings.AgentPort = "";
    settings.GetCommStr = "";
    settings.SetCommStr = "";
    form.FormCreate(form);
    EXPECT_THAT(form.CB_UserName.Items(), ElementsAre(""));
    EXPECT_EQ(form.CB_UserName.ItemIndex(), 0);
    EXPECT_EQ(form.ED_Port.Text(), "");
    EXPECT_EQ(form.ED_RComm.Text(), "");
    EXPECT_EQ(form.ED_WComm.Text(), "");
}

TEST_F(StoredFill, StoredPortRunsTheFilterOnlyWhenItDiffers) {
    // The box already shows "161", so the write raises no event and the filter does not touch the
    // panel.
    settings.AgentPort = "161";
    form.StatusBar1.Panels[1].Text = "untouched";
    form.FormCreate(form);
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, "untouched");

    DeviceSettings stored = settings;
    stored.AgentPort = "65535";
    stored.AgentIP = "10.0.0.256";
    TConfigForm other(stored, switches, host, clock);
    other.FormCreate(other);
    // The filter reports 65535 but the text stays, because a program write leaves nothing for a
    // revert to restore.
    EXPECT_EQ(other.ED_Port.Text(), "65535");
    EXPECT_EQ(other.StatusBar1.Panels[1].Text, "Number is 1 ~255");
    EXPECT_EQ(other.ED_IP.Text(), "10.0.0.256");
    // A program write alone leaves the caret at 0, so the 9, just before the last of ten
    // characters, comes from the address handler.
    EXPECT_EQ(other.ED_IP.SelStart(), 9u);
    EXPECT_EQ(other.StatusBar1.Panels[0].Text, "IP Address is 0~255");
}

struct CommandLineCase {
    std::string agentIp;  // as start-up left it: blank, so no file supplied one
    std::string initialIp;
    std::string writeCommunity;
};

std::ostream& operator<<(std::ostream& out, const CommandLineCase& c) {
    return out << '"' << c.agentIp << "\" \"" << c.initialIp << "\" \"" << c.writeCommunity << '"';
}

class CommandLineFill : public FormTest, public ::testing::WithParamInterface<CommandLineCase> {};

// The record's port, version and read community differ from the starting values, so any that
// leaked into the form would show. Both "" and " \t" count as a blank address. Empty switches are
// written too, so "private" becomes "" in two of the rows.
TEST_P(CommandLineFill, TakesTheAddressAndWriteCommunityOnly) {
    const CommandLineCase c = GetParam();
    settings.AgentIP = c.agentIp;
    settings.AgentPort = "99";
    settings.Version = "3";
    settings.GetCommStr = "getc";
    switches.InitialIp = c.initialIp;
    switches.WriteCommunity = c.writeCommunity;
    switches.ReadCommunity = "ignored";
    form.FormCreate(form);

    EXPECT_THAT(host.messages, IsEmpty());
    EXPECT_EQ(form.Caption(), "Device SNMP Configuration : ");
    EXPECT_EQ(form.ED_IP.Text(), c.initialIp);
    EXPECT_EQ(form.ED_WComm.Text(), c.writeCommunity);
    EXPECT_EQ(form.ED_RComm.Text(), kRCommDesign);
    EXPECT_EQ(form.ED_Port.Text(), "161");
    EXPECT_EQ(form.RG_SNMPProtoclVersion.ItemIndex(), 0);
    EXPECT_TRUE(form.ED_RComm.Enabled());
    EXPECT_FALSE(form.CB_UserName.Enabled());
    EXPECT_FALSE(form.CB_AuthProtocol.Enabled());
    EXPECT_EQ(form.CB_AuthProtocol.Text(), "NONE");
    EXPECT_EQ(form.CB_SecurityLevel.Text(), "NoAuthNoPriv");
    EXPECT_EQ(form.CB_PrivProtocol.Text(), "NONE");
    // No user name is appended here, unlike the empty name of a stored record, which becomes an
    // item.
    EXPECT_EQ(form.CB_UserName.ItemIndex(), -1);
    EXPECT_THAT(form.CB_UserName.Items(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineFill,
                         ::testing::Values(CommandLineCase{"", "10.1.2.3", "secret"},
                                           CommandLineCase{" \t", " 10.1.2.3 ", ""},
                                           CommandLineCase{"", "", ""}));

TEST_F(FormTest, CaptionTakesTheTrimmedAddressAndTheBoxTheUntrimmedOne) {
    settings.AgentIP = " 10.0.0.1\t";
    settings.Version = "";  // fails the fill after the address
    form.FormCreate(form);
    EXPECT_EQ(form.Caption(), "Device SNMP Configuration : 10.0.0.1");
    EXPECT_EQ(form.ED_IP.Text(), " 10.0.0.1\t");
    // Trimming for the caption must leave the record itself as it was.
    EXPECT_EQ(settings.AgentIP, " 10.0.0.1\t");
}

}  // namespace
}  // namespace snmpcfg
