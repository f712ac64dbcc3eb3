// One record for every program: for the same change, the file that
// snmpcfg-set saves is the file that the dialog's form saves when a user
// makes that change, and the checker plans the same request from both.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <variant>

#include "dialog/configuration.h"
#include "fleet/agent_plan.h"
#include "set/set_run.h"
#include "support/fake_clock.h"
#include "support/file_fixture.h"
#include "support/form_fixture.h"
#include "support/temp_folder.h"

namespace snmpcfg::set {
namespace {

// Each case pairs a Changes value for RunSet with a function that makes the same edits on a
// TConfigForm. The parameterized test writes the case's starting file into two folders, sends one
// copy through RunSet and the other through the form, and compares the bytes that result. It then
// loads both results with LoadDeviceSettings, turns them into plans with fleet::PlanCheck and
// compares those field by field. Both paths take their time from the fixture's one clock, and the
// byte comparison depends on that.
constexpr char kAddress[] = "10.1.2.3";

// This file ends its lines with a bare \n and carries a [Site] section that is no part of the
// device's settings. The byte comparison therefore also covers how both savers treat line ends and
// foreign sections.
const std::string kV2cFile =
    "[Program Information]\nAgentIP=10.1.2.3\nAgentPort=161\nVersion=1\nSecurityName=\n"
    "AuthPassword=\nPrivPassword=\nAuthProtocol=0\nPrivProtocol=0\nContextEngineID=\n"
    "SecurityLevel=0\nContextName=\nGetCommStr=public\nSetCommStr=private\nUpdateDate=1/1/01\n"
    "UpdateTime=1:01:01 am\nSecurityModel=3\n\n[Site]\nRack=4\n";
// Here the lines end in \r\n, and both protocols are set with level 2, so a case can change
// passwords or drop a protocol without first setting them up.
const std::string kV3File =
    "[Program "
    "Information]\r\nAgentIP=10.1.2.3\r\nAgentPort=1161\r\nVersion=3\r\nSecurityName=ops\r\n"
    "AuthPassword=auth-pass-1\r\nPrivPassword=priv-pass-1\r\nAuthProtocol=2\r\nPrivProtocol=1\r\n"
    "ContextEngineID=\r\nSecurityLevel=2\r\nContextName=\r\nGetCommStr=\r\nSetCommStr=\r\n"
    "UpdateDate=1/1/01\r\nUpdateTime=1:01:01 am\r\nSecurityModel=3\r\n";

// The changes and the user function must be kept in step by hand: an edit added to one alone makes
// the two saved files differ.
struct ContractCase {
    std::string name;
    std::string file;
    Changes changes;
    std::function<void(TConfigForm&)> user;  // the same change, as a user makes it
};

std::ostream& operator<<(std::ostream& out, const ContractCase& c) { return out << c.name; }

void Type(EditBox& box, const std::string& text) { box.UserEdit(text, 0, text.size()); }

// emplace() replaces whatever the slot held with an empty string and returns a reference to it, so
// the slot counts as given even before the caller assigns the text.
std::string& SecretOf(Changes& changes, Secret secret) {
    return changes.secrets[static_cast<std::size_t>(secret)].emplace();
}

ContractCase MigrateToV3() {
    Changes c;
    c.version = SnmpVersion::V3;
    c.user = "ops";
    c.authProtocol = AuthProtocol::HmacSha;
    c.privProtocol = PrivProtocol::CbcDes;
    SecretOf(c, Secret::AuthPassword) = "auth-pass-9";
    SecretOf(c, Secret::PrivPassword) = "priv-pass-9";
    c.contextName = "ctx";
    return {"MigrateToV3", kV2cFile, c, [](TConfigForm& f) {
                // The radio group's index is not the number that the file stores: V3 is index 2
                // here but Version=3 in kV3File, while V2c is 1 in both.
                f.RG_SNMPProtoclVersion.UserSelect(2);
                f.CB_UserName.UserEdit("ops");
                f.CB_AuthProtocol.UserPick(2);
                f.CB_PrivProtocol.UserPick(1);
                Type(f.ED_AuthPassword, "auth-pass-9");
                Type(f.ED_PrivPassword, "priv-pass-9");
                Type(f.ED_ContextName, "ctx");
            }};
}

ContractCase RotateCommunities() {
    Changes c;
    SecretOf(c, Secret::ReadCommunity) = "read-9";
    SecretOf(c, Secret::WriteCommunity) = "write-9";
    // This is the one case that gives a port, so it alone reaches the port check at the end of the
    // test, where the plan's number 200 is compared as the text "200".
    c.port = "200";
    return {"RotateCommunities", kV2cFile, c, [](TConfigForm& f) {
                Type(f.ED_RComm, "read-9");
                Type(f.ED_WComm, "write-9");
                Type(f.ED_Port, "200");
            }};
}

// The protocols stay as kV3File has them, 2 and 1, so both new passwords belong to protocols in
// use.
ContractCase RotatePasswords() {
    Changes c;
    SecretOf(c, Secret::AuthPassword) = "auth-pass-9";
    SecretOf(c, Secret::PrivPassword) = "priv-pass-9";
    return {"RotatePasswords", kV3File, c, [](TConfigForm& f) {
                Type(f.ED_AuthPassword, "auth-pass-9");
                Type(f.ED_PrivPassword, "priv-pass-9");
            }};
}

// Neither side mentions privacy, though the file has PrivProtocol=1. What dropping authentication
// does to privacy and to the level has to come out the same from both paths.
ContractCase DropAuthentication() {
    Changes c;
    c.authProtocol = AuthProtocol::None;
    return {"DropAuthentication", kV3File, c,
            [](TConfigForm& f) { f.CB_AuthProtocol.UserPick(0); }};
}

// kV3File holds empty communities, so the read community is given together with the version.
ContractCase BackToV2c() {
    Changes c;
    c.version = SnmpVersion::V2c;
    SecretOf(c, Secret::ReadCommunity) = "read-9";
    return {"BackToV2c", kV3File, c, [](TConfigForm& f) {
                f.RG_SNMPProtoclVersion.UserSelect(1);
                Type(f.ED_RComm, "read-9");
            }};
}

class Contract : public ::testing::TestWithParam<ContractCase> {
protected:
    // The file name is spelled out here instead of taken from SettingsFilePath. If RunSet looked
    // under another name, this file would come back unchanged and the test's first check would
    // fail.
    std::string SavedBySet(const ContractCase& c) {
        const auto path = setFolder.Path() / (std::string(kAddress) + ".cfg");
        test::WriteBytes(path, c.file);
        SetRunSettings settings;
        settings.folder = setFolder.Path().string() + "/";
        SetReport report;
        std::vector<SetResult> results;
        report.result = [&](const SetResult& r) {
            results.push_back(r);
            return true;
        };
        EXPECT_TRUE(RunSet({kAddress}, c.changes, settings, report, clock));
        EXPECT_EQ(results.size(), 1u);
        return test::ReadBytes(path);
    }

    // The form's handlers are called directly, in the order a session has: load the record,
    // FormCreate, the user's edits, then the OK click that saves. No message and exactly one close
    // show that the click went through. The settings, switches and host are declared before the
    // form and so outlive it.
    std::string SavedByDialog(const ContractCase& c) {
        const std::string folder = dialogFolder.Path().string() + "/";
        const std::string path = SettingsFilePath(folder, kAddress);
        test::WriteBytes(path, c.file);
        DeviceSettings settings;
        LoadDeviceSettings(settings, path);
        const StartupSwitches switches{kAddress, {}, {}, folder};
        test::RecordingHost host;
        TConfigForm form(settings, switches, host, clock);
        form.FormCreate(form);
        c.user(form);
        form.BitBtn1Click(form);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.closes, 1);
        return test::ReadBytes(path);
    }

    test::FakeClock clock;
    // Both paths save under the same address and so the same file name. Separate folders keep one
    // from reading or overwriting the other's result.
    test::TempFolder setFolder;
    test::TempFolder dialogFolder;
};

// The bytes go to a name of their own, so the device's saved file stays as it was. An unusable
// record is reported as a failure without stopping the test, and the default plan returned then
// lets the remaining comparisons run.
fleet::AgentPlan PlanOf(const std::string& bytes, const test::TempFolder& folder) {
    const auto path = folder.Path() / "read-back.cfg";
    test::WriteBytes(path, bytes);
    DeviceSettings settings;
    LoadDeviceSettings(settings, path);
    fleet::Plan plan = fleet::PlanCheck(settings);
    if (auto* unusable = std::get_if<fleet::Unusable>(&plan)) ADD_FAILURE() << unusable->reason;
    return std::get_if<fleet::AgentPlan>(&plan) ? std::get<fleet::AgentPlan>(plan)
                                                : fleet::AgentPlan{};
}

TEST_P(Contract, SetSavesWhatTheDialogSaves) {
    const ContractCase& c = GetParam();
    const std::string bySet = SavedBySet(c);
    const std::string byDialog = SavedByDialog(c);
    // Without this check, a change that neither path saved would pass the comparison below. It
    // catches just an untouched file, since a new stamp alone makes the bytes differ.
    EXPECT_NE(bySet, c.file);
    // The same clock: the stamps agree too, so the files agree byte for byte.
    EXPECT_EQ(bySet, byDialog);
    const fleet::AgentPlan fromSet = PlanOf(bySet, setFolder);
    const fleet::AgentPlan fromDialog = PlanOf(byDialog, dialogFolder);
    EXPECT_EQ(fromSet.port, fromDialog.port);
    EXPECT_EQ(fromSet.version, fromDialog.version);
    EXPECT_EQ(fromSet.community, fromDialog.community);
    EXPECT_EQ(fromSet.securityName, fromDialog.securityName);
    EXPECT_EQ(fromSet.auth, fromDialog.auth);
    EXPECT_EQ(fromSet.priv, fromDialog.priv);
    EXPECT_EQ(fromSet.authPassword, fromDialog.authPassword);
    EXPECT_EQ(fromSet.privPassword, fromDialog.privPassword);
    EXPECT_EQ(fromSet.contextName, fromDialog.contextName);
    // And the checker reads back the settings that were asked for.
    if (c.changes.version) {
        EXPECT_EQ(fromSet.version, *c.changes.version);
    }
    if (c.changes.authProtocol) {
        EXPECT_EQ(fromSet.auth, *c.changes.authProtocol);
    }
    if (c.changes.privProtocol) {
        EXPECT_EQ(fromSet.priv, *c.changes.privProtocol);
    }
    if (c.changes.port) {
        EXPECT_EQ(std::to_string(fromSet.port), *c.changes.port);
    }
    // The secrets are indexed by the enum's value, and an empty slot means that the case does not
    // change that secret. DropAuthentication gives none, so both of these last checks are skipped
    // for it.
    const auto& read = c.changes.secrets[static_cast<std::size_t>(Secret::ReadCommunity)];
    if (read) {
        EXPECT_EQ(fromSet.community, *read);
    }
    const auto& auth = c.changes.secrets[static_cast<std::size_t>(Secret::AuthPassword)];
    if (auth) {
        EXPECT_EQ(fromSet.authPassword, *auth);
    }
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, Contract,
                         ::testing::Values(MigrateToV3(), RotateCommunities(), RotatePasswords(),
                                           DropAuthentication(), BackToV2c()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace snmpcfg::set
