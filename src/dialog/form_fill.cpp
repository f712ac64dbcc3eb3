#include <exception>
#include <string>

#include "dialog/configuration.h"
#include "dialog/stored_choice.h"
#include "text/byte_text.h"

namespace snmpcfg {

namespace {

// Each index conversion raises on an empty or non-integer text, which ends the
// fill where it stands.
void FillFromSettings(TConfigForm& form, const DeviceSettings& stored, Control& sender) {
    form.ED_IP.SetText(stored.AgentIP);
    form.ED_Port.SetText(stored.AgentPort);
    form.RG_SNMPProtoclVersion.SetItemIndex(
        PositionOfCode(kVersionChoices, TextToInt(stored.Version)));
    form.RG_SNMPProtoclVersionClick(sender);
    form.CB_UserName.AddItem(stored.SecurityName);
    form.CB_UserName.SetItemIndex(0);
    form.ED_ContextID.SetText(stored.ContextEngineID);
    form.ED_ContextName.SetText(stored.ContextName);
    form.ED_AuthPassword.SetText(stored.AuthPassword);
    form.ED_PrivPassword.SetText(stored.PrivPassword);
    form.CB_AuthProtocol.SetItemIndex(
        PositionOfCode(kAuthProtocolChoices, TextToInt(stored.AuthProtocol)));
    form.CB_PrivProtocol.SetItemIndex(
        PositionOfCode(kPrivProtocolChoices, TextToInt(stored.PrivProtocol)));
    form.CB_SecurityLevel.SetItemIndex(
        PositionOfCode(kSecurityLevelChoices, TextToInt(stored.SecurityLevel)));
    form.ED_RComm.SetText(stored.GetCommStr);
    form.ED_WComm.SetText(stored.SetCommStr);
    // The protocols decide the level and the enabled states, whatever the version.
    form.CB_AuthProtocolChange(sender);
}

void FillFromSwitches(TConfigForm& form, const StartupSwitches& switches) {
    form.ED_IP.SetText(switches.InitialIp);
    // An absent "/W" empties the box on purpose.
    form.ED_WComm.SetText(switches.WriteCommunity);
}

}  // namespace

void TConfigForm::FormCreate(Control& Sender) {
    SetCaption(Caption() + " : " + Trim(settings_.AgentIP));

    // A new record's choices, until a file or the command line says otherwise.
    CB_UserName.SetItemIndex(0);
    CB_AuthProtocol.SetItemIndex(PositionOf(kAuthProtocolChoices, kNewRecord.auth));
    CB_SecurityLevel.SetItemIndex(
        PositionOf(kSecurityLevelChoices, LevelOf(kNewRecord.auth, kNewRecord.priv)));
    CB_PrivProtocol.SetItemIndex(PositionOf(kPrivProtocolChoices, kNewRecord.priv));
    RG_SNMPProtoclVersion.SetItemIndex(PositionOf(kVersionChoices, kNewRecord.version));
    RG_SNMPProtoclVersionClick(Sender);

    try {
        // A loaded file supplies the address; without one the command line does.
        if (!Trim(settings_.AgentIP).empty()) {
            FillFromSettings(*this, settings_, Sender);
        } else {
            FillFromSwitches(*this, switches_);
        }
    } catch (const std::exception&) {
        // The dialog still opens, with whatever was filled before the failure.
        host_.ShowMessage("Form initial failure!");
    }
}

}  // namespace snmpcfg
