#include "dialog/configuration.h"
#include "dialog/snmp_version.h"

namespace snmpcfg {

namespace {

// The security level follows the two protocols; the user never picks it.
constexpr int kNoAuthNoPriv = 0;
constexpr int kAuthNoPriv = 1;
constexpr int kAuthPriv = 2;

// Index 0 is "NONE" and -1 shows nothing; both mean no protocol.
bool Chosen(const DropDownList& list) { return list.ItemIndex() > 0; }

}  // namespace

void TConfigForm::RG_SNMPProtoclVersionClick(Control& Sender) {
    const bool v3 = RG_SNMPProtoclVersion.ItemIndex() == kSnmpV3Index;
    ED_RComm.SetEnabled(!v3);
    ED_WComm.SetEnabled(!v3);
    CB_UserName.SetEnabled(v3);
    ED_AuthPassword.SetEnabled(v3);
    ED_PrivPassword.SetEnabled(v3);
    CB_AuthProtocol.SetEnabled(v3);
    CB_PrivProtocol.SetEnabled(v3);
    ED_ContextID.SetEnabled(v3);
    ED_ContextName.SetEnabled(v3);
    // Leaving SNMPv3 keeps the protocols and the level as they stand.
    if (v3) CB_AuthProtocolChange(Sender);
}

void TConfigForm::CB_AuthProtocolChange(Control& Sender) {
    const bool auth = Chosen(CB_AuthProtocol);
    ED_AuthPassword.SetEnabled(auth);
    CB_PrivProtocol.SetEnabled(auth);
    // Privacy without authentication is no security level of its own.
    if (!auth) CB_PrivProtocol.SetItemIndex(0);
    CB_SecurityLevel.SetItemIndex(auth ? kAuthNoPriv : kNoAuthNoPriv);
    // The index write above raises no event, so the privacy rule is run here.
    CB_PrivProtocolChange(Sender);
}

void TConfigForm::CB_PrivProtocolChange(Control& /*Sender*/) {
    if (Chosen(CB_PrivProtocol)) {
        ED_PrivPassword.SetEnabled(true);
        CB_SecurityLevel.SetItemIndex(kAuthPriv);
    } else {
        ED_PrivPassword.SetEnabled(false);
        CB_SecurityLevel.SetItemIndex(Chosen(CB_AuthProtocol) ? kAuthNoPriv : kNoAuthNoPriv);
    }
}

}  // namespace snmpcfg
