#include "dialog/configuration.h"
#include "dialog/stored_choice.h"

namespace snmpcfg {

namespace {

// Nothing selected (-1) counts as no protocol.
AuthProtocol AuthShown(const DropDownList& list) {
    return ChoiceAt(kAuthProtocolChoices, list.ItemIndex(), AuthProtocol::None);
}

PrivProtocol PrivShown(const DropDownList& list) {
    return ChoiceAt(kPrivProtocolChoices, list.ItemIndex(), PrivProtocol::None);
}

}  // namespace

void TConfigForm::RG_SNMPProtoclVersionClick(Control& Sender) {
    const bool v3 = CodeAtPosition(kVersionChoices, RG_SNMPProtoclVersion.ItemIndex()) ==
                    StoredCode(SnmpVersion::V3);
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
    const bool auth = AuthShown(CB_AuthProtocol) != AuthProtocol::None;
    ED_AuthPassword.SetEnabled(auth);
    CB_PrivProtocol.SetEnabled(auth);
    // Privacy without authentication is no security level of its own.
    if (!auth) CB_PrivProtocol.SetItemIndex(PositionOf(kPrivProtocolChoices, PrivProtocol::None));
    // The index write above raises no event, so the privacy rule is run here.
    CB_PrivProtocolChange(Sender);
}

// The user never picks the level: the protocols give it.
void TConfigForm::CB_PrivProtocolChange(Control& /*Sender*/) {
    const PrivProtocol priv = PrivShown(CB_PrivProtocol);
    ED_PrivPassword.SetEnabled(priv != PrivProtocol::None);
    CB_SecurityLevel.SetItemIndex(
        PositionOf(kSecurityLevelChoices, LevelOf(AuthShown(CB_AuthProtocol), priv)));
}

}  // namespace snmpcfg
