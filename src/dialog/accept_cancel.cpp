#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "dialog/configuration.h"
#include "dialog/stored_choice.h"
#include "text/byte_text.h"

namespace snmpcfg {

namespace {

// Every control is read as it stands, enabled or not, and nothing is trimmed:
// the file holds exactly what the dialog shows.
void CopyFields(const TConfigForm& form, DeviceSettings& settings) {
    settings.AgentIP = form.ED_IP.Text();
    settings.AgentPort = form.ED_Port.Text();
    settings.Version =
        IntToText(CodeAtPosition(kVersionChoices, form.RG_SNMPProtoclVersion.ItemIndex()));
    settings.SecurityName = form.CB_UserName.Text();
    settings.AuthPassword = form.ED_AuthPassword.Text();
    settings.PrivPassword = form.ED_PrivPassword.Text();
    settings.AuthProtocol =
        IntToText(CodeAtPosition(kAuthProtocolChoices, form.CB_AuthProtocol.ItemIndex()));
    settings.PrivProtocol =
        IntToText(CodeAtPosition(kPrivProtocolChoices, form.CB_PrivProtocol.ItemIndex()));
    settings.ContextEngineID = form.ED_ContextID.Text();
    settings.SecurityLevel =
        IntToText(CodeAtPosition(kSecurityLevelChoices, form.CB_SecurityLevel.ItemIndex()));
    settings.ContextName = form.ED_ContextName.Text();
    settings.GetCommStr = form.ED_RComm.Text();
    settings.SetCommStr = form.ED_WComm.Text();
}

// The line beneath "Setup Failure!": a failed save names its file and the
// system's reason; running out of memory says so in the system's words.
std::string FailureReason(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return std::make_error_code(std::errc::not_enough_memory).message();
    }
    return failure.what();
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
        // An address with a "/" would name a file outside the settings
        // folder; it gets the warning before its first group is converted.
        if (!AddressNamesSettingsFile(ED_IP.Text()) || !FirstOctetValid(ED_IP.Text())) {
            host_.ShowMessage("Warning : IP Address is invalid!");
            return;
        }
        CopyFields(*this, settings_);
        StampDeviceSettings(settings_, clock_);
        host_.SaveRecord(settings_, SettingsFilePath(switches_.SettingsFolder, settings_.AgentIP));
        host_.CloseDialog();
    } catch (const std::exception& failure) {
        // The copied fields stay; the file stays as it was, since a save
        // writes the whole record or nothing. The window stays open, so the
        // user can mend the cause and press OK again, or cancel.
        host_.ShowMessage("Setup Failure!", FailureReason(failure));
    }
}

void TConfigForm::BT_ExitClick(Control& /*Sender*/) { host_.CloseDialog(); }

}  // namespace snmpcfg
