// What the user picks in the dialog reaches the checker's session settings:
// each row is set through the form, saved by the store into a fresh folder,
// and read back by the checker as it reads any device. The choices are picked
// by the texts the user sees, and the stored codes are the file's format, so
// a side that changes an encoding on its own fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "fleet/agent_plan.h"
#include "fleet/device_list.h"
#include "support/form_fixture.h"
#include "support/temp_folder.h"

namespace snmpcfg {

// The record's codes printed by their texts when a row fails.
template <typename Code, std::size_t N>
void PrintCode(const std::array<Choice<Code>, N>& table, Code code, std::ostream* out) {
    const auto position = ChoicePosition(table, StoredCode(code));
    *out << (position ? table[static_cast<std::size_t>(*position)].text : "?") << " ("
         << StoredCode(code) << ")";
}
void PrintTo(SnmpVersion code, std::ostream* out) { PrintCode(kVersionChoices, code, out); }
void PrintTo(AuthProtocol code, std::ostream* out) { PrintCode(kAuthProtocolChoices, code, out); }
void PrintTo(PrivProtocol code, std::ostream* out) { PrintCode(kPrivProtocolChoices, code, out); }

namespace {

using fleet::AgentPlan;
using fleet::Plan;
using fleet::Unusable;

constexpr const char* kAddress = "192.0.2.10";
constexpr const char* kCommunity = "c0mmunity";
constexpr const char* kUser = "operator";
constexpr const char* kAuthPassword = "auth-pass-1";
constexpr const char* kPrivPassword = "priv-pass-1";
constexpr const char* kContext = "bridge1";

struct ContractRow {
    const char* name;
    // The dialog: what the user picks and types ("" leaves a field as it is).
    const char* version;  // a caption of the version group
    const char* port;     // typed into the port box
    const char* auth;     // items of the two protocol lists, picked in this order
    const char* priv;
    const char* authAgain;  // picked after the privacy protocol
    const char* engineId;
    // The file: the codes stored.
    const char* storedVersion;
    const char* storedAuth;
    const char* storedPriv;
    const char* storedLevel;
    // The checker: the session it would open, or why it opens none.
    SnmpVersion wantVersion;
    std::uint16_t wantPort;
    AuthProtocol wantAuth;
    PrivProtocol wantPriv;
    std::string wantEngineBytes;
    const char* unusable = "";  // part of the reason, when the record cannot be used
};

std::ostream& operator<<(std::ostream& out, const ContractRow& row) { return out << row.name; }

int ItemPosition(const std::vector<std::string>& items, const std::string& text) {
    const auto found = std::find(items.begin(), items.end(), text);
    EXPECT_NE(found, items.end()) << "no item \"" << text << "\"";
    return static_cast<int>(found - items.begin());
}

// As a user types: only into an enabled box, replacing what it holds.
void Type(EditBox& box, const std::string& text) {
    ASSERT_TRUE(box.Enabled()) << "typed \"" << text << "\" into a disabled box";
    box.UserEdit(text, 0, text.size());
}

void Pick(DropDownList& list, const char* item) {
    if (*item == '\0') return;
    ASSERT_TRUE(list.Enabled()) << "picked \"" << item << "\" from a disabled list";
    list.UserPick(ItemPosition(list.Items(), item));
}

class RecordContract : public test::FormTest, public ::testing::WithParamInterface<ContractRow> {
protected:
    void SetUp() override {
        switches.SettingsFolder = temp.Path().string() + "/";
        switches.InitialIp = kAddress;
        form.FormCreate(form);
    }

    void Choose(const ContractRow& row) {
        const RadioGroup& group = form.RG_SNMPProtoclVersion;
        form.RG_SNMPProtoclVersion.UserSelect(ItemPosition(group.Items(), row.version));
        if (*row.port != '\0') Type(form.ED_Port, row.port);
        if (form.ED_RComm.Enabled()) Type(form.ED_RComm, kCommunity);
        if (!form.CB_UserName.Enabled()) return;
        form.CB_UserName.UserEdit(kUser);
        Pick(form.CB_AuthProtocol, row.auth);
        if (form.ED_AuthPassword.Enabled()) Type(form.ED_AuthPassword, kAuthPassword);
        Pick(form.CB_PrivProtocol, row.priv);
        if (form.ED_PrivPassword.Enabled()) Type(form.ED_PrivPassword, kPrivPassword);
        Pick(form.CB_AuthProtocol, row.authAgain);
        if (*row.engineId != '\0') Type(form.ED_ContextID, row.engineId);
        Type(form.ED_ContextName, kContext);
    }

    test::TempFolder temp;
};

TEST_P(RecordContract, TheCheckerSendsWhatTheDialogSaved) {
    const ContractRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Choose(row));
    form.BitBtn1Click(form);
    ASSERT_EQ(host.closes, 1) << (host.reasons.empty() ? "" : host.reasons.back());

    const auto loaded = fleet::LoadSettingsOf(switches.SettingsFolder, kAddress);
    ASSERT_TRUE(std::holds_alternative<DeviceSettings>(loaded));
    const DeviceSettings& stored = std::get<DeviceSettings>(loaded);
    EXPECT_EQ(stored.Version, row.storedVersion);
    EXPECT_EQ(stored.AuthProtocol, row.storedAuth);
    EXPECT_EQ(stored.PrivProtocol, row.storedPriv);
    EXPECT_EQ(stored.SecurityLevel, row.storedLevel);

    const Plan plan = fleet::PlanCheck(stored);
    if (*row.unusable != '\0') {
        ASSERT_TRUE(std::holds_alternative<Unusable>(plan));
        EXPECT_NE(std::get<Unusable>(plan).reason.find(row.unusable), std::string::npos)
            << std::get<Unusable>(plan).reason;
        return;
    }
    ASSERT_TRUE(std::holds_alternative<AgentPlan>(plan)) << std::get<Unusable>(plan).reason;
    const AgentPlan& sent = std::get<AgentPlan>(plan);
    EXPECT_EQ(sent.agentIp, kAddress);
    EXPECT_EQ(sent.port, row.wantPort);
    EXPECT_EQ(sent.version, row.wantVersion);
    const bool v3 = row.wantVersion == SnmpVersion::V3;
    EXPECT_EQ(sent.community, v3 ? "" : kCommunity);
    EXPECT_EQ(sent.securityName, v3 ? kUser : "");
    EXPECT_EQ(sent.auth, row.wantAuth);
    EXPECT_EQ(sent.priv, row.wantPriv);
    if (sent.auth != AuthProtocol::None) {
        EXPECT_EQ(sent.authPassword, kAuthPassword);
    }
    if (sent.priv != PrivProtocol::None) {
        EXPECT_EQ(sent.privPassword, kPrivPassword);
    }
    EXPECT_EQ(sent.contextEngineId, row.wantEngineBytes);
    EXPECT_EQ(sent.contextName, v3 ? kContext : "");
}

using enum SnmpVersion;
constexpr AuthProtocol kNoAuth = AuthProtocol::None;
constexpr AuthProtocol kMd5 = AuthProtocol::HmacMd5;
constexpr AuthProtocol kSha = AuthProtocol::HmacSha;
constexpr PrivProtocol kNoPriv = PrivProtocol::None;
constexpr PrivProtocol kDes = PrivProtocol::CbcDes;
constexpr PrivProtocol kIdea = PrivProtocol::CbcIdea;
const std::string kEngine("\x80\x00\x1f\x88\x04\x61\x62", 7);

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, RecordContract, ::testing::Values(
    //          name          version     port   auth        priv       authAgain engine ID
    //          stored: version auth priv level   checker: version port auth priv engine bytes
    ContractRow{"v1",          "SNMPv&1",  "",    "",         "",        "", "",
                "0", "0", "0", "0",                V1,  161, kNoAuth, kNoPriv, ""},
    ContractRow{"v2c_port_1",  "SNMPv&2c", "1",   "",         "",        "", "",
                "1", "0", "0", "0",                V2c, 1,   kNoAuth, kNoPriv, ""},
    ContractRow{"port_255",    "SNMPv&2c", "255", "",         "",        "", "",
                "1", "0", "0", "0",                V2c, 255, kNoAuth, kNoPriv, ""},
    ContractRow{"port_zeros",  "SNMPv&1",  "007", "",         "",        "", "",
                "0", "0", "0", "0",                V1,  7,   kNoAuth, kNoPriv, ""},
    ContractRow{"port_refused", "SNMPv&1", "1161", "",        "",        "", "",
                "0", "0", "0", "0",                V1,  161, kNoAuth, kNoPriv, ""},
    ContractRow{"v3_none",     "SNMPv&3",  "",    "NONE",     "",        "", "",
                "3", "0", "0", "0",                V3,  161, kNoAuth, kNoPriv, ""},
    ContractRow{"v3_md5",      "SNMPv&3",  "",    "HMACMD5",  "NONE",    "", "0x80001f88046162",
                "3", "1", "0", "1",                V3,  161, kMd5,    kNoPriv, kEngine},
    ContractRow{"v3_sha",      "SNMPv&3",  "",    "HMAC_SHA", "NONE",    "", "80001F88046162",
                "3", "2", "0", "1",                V3,  161, kSha,    kNoPriv, kEngine},
    ContractRow{"v3_md5_des",  "SNMPv&3",  "162", "HMACMD5",  "CBC_DES", "", "0X80001f88046162",
                "3", "1", "1", "2",                V3,  162, kMd5,    kDes,    kEngine},
    ContractRow{"v3_sha_des",  "SNMPv&3",  "",    "HMAC_SHA", "CBC_DES", "", "",
                "3", "2", "1", "2",                V3,  161, kSha,    kDes,    ""},
    ContractRow{"v3_auth_dropped", "SNMPv&3", "", "HMAC_SHA", "CBC_DES", "NONE", "",
                "3", "0", "0", "0",                V3,  161, kNoAuth, kNoPriv, ""},
    ContractRow{"v3_sha_idea", "SNMPv&3",  "",    "HMAC_SHA", "CBC_IDEA", "", "",
                "3", "2", "2", "2",                V3,  161, kSha,    kIdea,   "", "CBC-IDEA"},
    ContractRow{"v3_odd_engine", "SNMPv&3", "",   "HMACMD5",  "NONE",    "", "0x80001f8804616",
                "3", "1", "0", "1",                V3,  161, kMd5,    kNoPriv, "", "odd number"}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

}  // namespace
}  // namespace snmpcfg
