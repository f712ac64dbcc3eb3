/*
 * Checks how the SNMP version, the authentication protocol and the privacy protocol decide which
 * fields are enabled and which security level is shown. The table cases set the indexes and call
 * the version handler directly, while the tests on the SNMPv3 fixture mostly let user picks raise
 * the events and compare the state after a step. Both read the form into a RuleState and compare
 * it field by field, so a failure names the flag or index that is off.
 */
#include <gtest/gtest.h>

#include "support/form_fixture.h"

namespace snmpcfg {
namespace {

using test::FormTest;

// Enabled flags of the fields that the rules switch, and the two indexes they write.
struct RuleState {
    bool community;  // ED_RComm, ED_WComm
    bool v3Common;   // CB_UserName, CB_AuthProtocol, ED_ContextID, ED_ContextName
    bool authPassword;
    bool privProtocol;
    bool privPassword;
    int priv;
    int level;
};

// One flag stands for a whole group of fields, so the reading itself checks that the rest of the
// group agrees. A mismatch is reported without ending the test, and the state is still returned.
RuleState StateOf(const TConfigForm& form) {
    const bool community = form.ED_RComm.Enabled();
    const bool v3Common = form.CB_UserName.Enabled();
    EXPECT_EQ(form.ED_WComm.Enabled(), community);
    EXPECT_EQ(form.CB_AuthProtocol.Enabled(), v3Common);
    EXPECT_EQ(form.ED_ContextID.Enabled(), v3Common);
    EXPECT_EQ(form.ED_ContextName.Enabled(), v3Common);
    // The level follows from the two protocols, so its box stays disabled in every state.
    EXPECT_FALSE(form.CB_SecurityLevel.Enabled());
    return {community,
            v3Common,
            form.ED_AuthPassword.Enabled(),
            form.CB_PrivProtocol.Enabled(),
            form.ED_PrivPassword.Enabled(),
            form.CB_PrivProtocol.ItemIndex(),
            form.CB_SecurityLevel.ItemIndex()};
}

void ExpectState(const TConfigForm& form, const RuleState& want) {
    const RuleState got = StateOf(form);
    EXPECT_EQ(got.community, want.community);
    EXPECT_EQ(got.v3Common, want.v3Common);
    EXPECT_EQ(got.authPassword, want.authPassword);
    EXPECT_EQ(got.privProtocol, want.privProtocol);
    EXPECT_EQ(got.privPassword, want.privPassword);
    EXPECT_EQ(got.priv, want.priv);
    EXPECT_EQ(got.level, want.level);
}

struct VersionCase {
    int version;
    int auth;
    int privBefore;
    int levelBefore;
    RuleState after;
};

std::ostream& operator<<(std::ostream& out, const VersionCase& c) {
    return out << "V " << c.version << ", A " << c.auth << ", P " << c.privBefore;
}

class VersionRule : public FormTest, public ::testing::WithParamInterface<VersionCase> {};

// Each case starts from the opposite side (SNMPv3 for the community rows and
// SNMPv1 for the SNMPv3 rows), so that every flag the rule sets is a change.
TEST_P(VersionRule, GivesTheStateOfTheTable) {
    const VersionCase c = GetParam();
    form.RG_SNMPProtoclVersion.SetItemIndex(c.version == 2 ? 0 : 2);
    form.RG_SNMPProtoclVersionClick(form);
    // Written after the first click, since the SNMPv3 rule could overwrite them: without
    // authentication it forces privacy to 0, and the row with -1 would no longer start from -1.
    form.CB_AuthProtocol.SetItemIndex(c.auth);
    form.CB_PrivProtocol.SetItemIndex(c.privBefore);
    form.CB_SecurityLevel.SetItemIndex(c.levelBefore);

    form.RG_SNMPProtoclVersion.SetItemIndex(c.version);
    form.RG_SNMPProtoclVersionClick(form);  // also for -1, which raises no click

    ExpectState(form, c.after);
    EXPECT_EQ(form.CB_AuthProtocol.ItemIndex(), c.auth);  // the rules never change A
}

constexpr bool on = true;
constexpr bool off = false;

// With SNMPv3 the level is 0 without authentication, 1 with authentication alone and 2 with
// privacy as well. An index of -1 counts as none: authentication -1 takes privacy from 1 to 0,
// whereas authentication 2 with privacy -1 gives level 1 and leaves the -1 in place.
INSTANTIATE_TEST_SUITE_P(States, VersionRule,
                         ::testing::Values(
                             // Not SNMPv3: the protocols and the level stay as they were.
                             VersionCase{0, 2, 1, 2, {on, off, off, off, off, 1, 2}},
                             VersionCase{1, 0, 2, 1, {on, off, off, off, off, 2, 1}},
                             VersionCase{-1, -1, -1, -1, {on, off, off, off, off, -1, -1}},
                             // SNMPv3 without authentication: privacy forced to NONE.
                             VersionCase{2, 0, 2, 2, {off, on, off, off, off, 0, 0}},
                             VersionCase{2, -1, 1, 2, {off, on, off, off, off, 0, 0}},
                             // SNMPv3 with authentication.
                             VersionCase{2, 1, 0, 0, {off, on, on, on, off, 0, 1}},
                             VersionCase{2, 2, -1, 0, {off, on, on, on, off, -1, 1}},
                             VersionCase{2, 1, 2, 0, {off, on, on, on, on, 2, 2}},
                             VersionCase{2, 2, 1, 1, {off, on, on, on, on, 1, 2}}));

class Rules : public FormTest {
protected:
    void SetUp() override {
        form.FormCreate(form);
        form.RG_SNMPProtoclVersion.UserSelect(2);
    }
};

TEST_F(Rules, ProtocolPicksDriveThePasswordsAndTheLevel) {
    ExpectState(form, {off, on, off, off, off, 0, 0});
    form.CB_AuthProtocol.UserPick(1);
    ExpectState(form, {off, on, on, on, off, 0, 1});
    form.CB_PrivProtocol.UserPick(1);
    ExpectState(form, {off, on, on, on, on, 1, 2});
    form.CB_AuthProtocol.UserPick(0);
    ExpectState(form, {off, on, off, off, off, 0, 0});
    EXPECT_EQ(form.CB_PrivProtocol.Text(), "NONE");
    // Authentication coming back does not bring back the privacy pick that was wiped: the index
    // stays 0, so the level is 1 and not 2.
    form.CB_AuthProtocol.UserPick(2);
    ExpectState(form, {off, on, on, on, off, 0, 1});
    form.CB_PrivProtocol.UserPick(2);
    form.CB_PrivProtocol.UserPick(0);
    ExpectState(form, {off, on, on, on, off, 0, 1});
}

TEST_F(Rules, LeavingSnmpV3KeepsTheLevelAndComingBackRestoresTheStates) {
    form.ED_AuthPassword.SetText("authpass");
    form.ED_PrivPassword.SetText("privpass");
    form.CB_AuthProtocol.UserPick(2);
    form.CB_PrivProtocol.UserPick(1);
    const RuleState before = StateOf(form);

    // Privacy index 1 and level 2 outlast the switch although their fields are disabled, and the
    // kept protocol indexes let the return to SNMPv3 arrive at the same states.
    form.RG_SNMPProtoclVersion.UserSelect(1);
    ExpectState(form, {on, off, off, off, off, 1, 2});

    form.RG_SNMPProtoclVersion.UserSelect(2);
    ExpectState(form, before);
    EXPECT_EQ(form.ED_AuthPassword.Text(), "authpass");
    EXPECT_EQ(form.ED_PrivPassword.Text(), "privpass");
}

TEST_F(Rules, AuthenticationRuleWritesThePrivacyIndexWithoutRaisingItsEvent) {
    form.CB_AuthProtocol.UserPick(1);
    form.CB_PrivProtocol.UserPick(2);
    int privacyEvents = 0;
    // The counter takes the place of the form's own handler, so the privacy rule cannot run
    // through the event. The level falling from 2 to 0 and the disabled password box must then
    // come from the authentication rule's own work.
    form.CB_PrivProtocol.OnChange = [&](Control&) { ++privacyEvents; };
    form.CB_AuthProtocol.SetItemIndex(-1);
    form.CB_AuthProtocolChange(form);
    EXPECT_EQ(privacyEvents, 0);
    // The privacy rule still ran, called directly.
    ExpectState(form, {off, on, off, off, off, 0, 0});
    EXPECT_EQ(form.CB_AuthProtocol.ItemIndex(), -1);
}

TEST_F(FormTest, VersionWriteRunsTheRuleOnceInsideTheWrite) {
    form.FormCreate(form);
    // Keeps a copy of the form's handler, because the assignment below replaces it. The wrapper
    // calls the copy and then looks at a field while SetItemIndex is still running.
    const auto wired = form.RG_SNMPProtoclVersion.OnClick;
    int clicks = 0;
    bool ruleRanInside = false;
    form.RG_SNMPProtoclVersion.OnClick = [&](Control& sender) {
        ++clicks;
        wired(sender);
        ruleRanInside = !form.ED_RComm.Enabled();
    };
    form.RG_SNMPProtoclVersion.SetItemIndex(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ruleRanInside);
    // Writing the index already held raises no click: of the writes 2, 2, 0, 0 the first and third
    // count, which gives 2.
    form.RG_SNMPProtoclVersion.SetItemIndex(2);
    form.RG_SNMPProtoclVersion.SetItemIndex(0);
    form.RG_SNMPProtoclVersion.SetItemIndex(0);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(form.ED_RComm.Enabled());
}

}  // namespace
}  // namespace snmpcfg
