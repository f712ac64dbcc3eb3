#include <exception>
#include <string>

#include "dialog/configuration.h"
#include "dialog/snmp_version.h"
#include "text/byte_text.h"

namespace snmpcfg {

namespace {

// Every control is read as it stands, enabled or not, and nothing is trimmed:
// the file holds exactly what the dialog shows.
void CopyFields(const TConfigForm& form, DeviceSettings& settings) {
    settings.AgentIP = form.ED_IP.Text();
    settings.AgentPort = form.ED_Port.Text();
    settings.Version = IntToText(StoredVersion(form.RG_SNMPProtoclVersion.ItemIndex()));
    settings.SecurityName = form.CB_UserName.Text();
    settings.AuthPassword = form.ED_AuthPassword.Text();
    settings.PrivPassword = form.ED_PrivPassword.Text();
    settings.AuthProtocol = IntToText(form.CB_AuthProtocol.ItemIndex());
    settings.PrivProtocol = IntToText(form.CB_PrivProtocol.ItemIndex());
    settings.ContextEngineID = form.ED_ContextID.Text();
    settings.SecurityLevel = IntToText(form.CB_SecurityLevel.ItemIndex());
    settings.ContextName = form.ED_ContextName.Text();
    settings.GetCommStr = form.ED_RComm.Text();
    settings.SetCommStr = form.ED_WComm.Text();
}

}  // namespace

bool FirstOctetValid(const std::string& address) {
    // With no "." at all, or one at the start, the head is empty.
    const std::size_t dot = Position(".", address);
    const std::string head = dot > 1 ? address.substr(0, dot - 1) : std::string();
    if (Trim(head).empty()) return false;
    // The head itself is converted: leading blanks pass, a trailing one raises.
    const int first = TextToInt(head);
    return first >= 1 && first <= 223;
}

void TConfigForm::BitBtn1Click(Control& /*Sender*/) {
    try {
        // An address with a "/" would name a file outside the settings folder.
        if (!FirstOctetValid(ED_IP.Text()) || !AddressNamesSettingsFile(ED_IP.Text())) {
            host_.ShowMessage("Warning : IP Address is invalid!");
            return;
        }
        CopyFields(*this, settings_);
        StampDeviceSettings(settings_, clock_);
        SaveDeviceSettings(settings_, SettingsFilePath(switches_.SettingsFolder, settings_.AgentIP));
        host_.CloseDialog();
    } catch (const std::exception&) {
        // Nothing is undone: fields already copied and keys already written stay.
        host_.ShowMessage("Setup Failure!");
    }
}

void TConfigForm::BT_ExitClick(Control& /*Sender*/) { host_.CloseDialog(); }

}  // namespace snmpcfg
