/*
 * Checks a form that has been constructed but whose FormCreate has not run. One test reads the
 * texts, items and enabled states that construction alone leaves; the other drives the controls
 * and looks for the effect of each handler. Its steps build on one another, because the form keeps
 * its state between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/form_fixture.h"

namespace snmpcfg {
namespace {

using test::FormTest;

TEST_F(FormTest, ControlsStartFromTheLayout) {
    EXPECT_EQ(form.Caption(), "Device SNMP Configuration");
    EXPECT_EQ(form.ED_Port.Text(), "161");
    EXPECT_EQ(form.ED_RComm.Text(), "public");
    EXPECT_EQ(form.ED_WComm.Text(), "private");
    EXPECT_EQ(form.ED_IP.Text(), "");
    EXPECT_FALSE(form.ED_IP.Enabled());
    EXPECT_FALSE(form.CB_SecurityLevel.Enabled());
    EXPECT_TRUE(form.CB_PrivProtocol.Enabled());
    EXPECT_EQ(form.RG_SNMPProtoclVersion.ItemIndex(), 0);
    EXPECT_EQ(form.RG_SNMPProtoclVersion.Items(),
              (std::vector<std::string>{"SNMPv&1", "SNMPv&2c", "SNMPv&3"}));
    EXPECT_EQ(form.CB_AuthProtocol.Items(),
              (std::vector<std::string>{"NONE", "HMACMD5", "HMAC_SHA"}));
    EXPECT_EQ(form.CB_PrivProtocol.Items(),
              (std::vector<std::string>{"NONE", "CBC_DES", "CBC_IDEA"}));
    EXPECT_EQ(form.CB_SecurityLevel.Items(),
              (std::vector<std::string>{"NoAuthNoPriv", "AuthNoPriv", "AuthPriv"}));
    // Index -1 means no selection; these lists reach index 0 only once FormCreate has run.
    for (const DropDownList* list :
         {&form.CB_AuthProtocol, &form.CB_PrivProtocol, &form.CB_SecurityLevel}) {
        EXPECT_EQ(list->ItemIndex(), -1);
    }
    EXPECT_TRUE(form.CB_UserName.Items().empty());
    EXPECT_EQ(form.StatusBar1.Panels[0].Text, "");
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, "");
}

TEST_F(FormTest, EventsReachTheirHandlers) {
    form.ED_Port.UserEdit("x", 0, 1);  // ED_PortChange
    EXPECT_EQ(form.ED_Port.Text(), "161");
    // ED_IP is disabled and would ignore UserEdit, but a program write still raises OnChange.
    form.ED_IP.SetText("a");  // ED_IPChange
    EXPECT_EQ(form.StatusBar1.Panels[0].Text, "Invalid IP Address!");
    form.RG_SNMPProtoclVersion.UserSelect(2);  // version rule
    EXPECT_FALSE(form.ED_RComm.Enabled());
    // A pick on a disabled list does nothing, so both lists must be enabled when their pick comes.
    form.CB_AuthProtocol.UserPick(1);  // authentication rule
    EXPECT_EQ(form.CB_SecurityLevel.ItemIndex(), 1);
    form.CB_PrivProtocol.UserPick(2);  // privacy rule
    EXPECT_EQ(form.CB_SecurityLevel.ItemIndex(), 2);
}

}  // namespace
}  // namespace snmpcfg
