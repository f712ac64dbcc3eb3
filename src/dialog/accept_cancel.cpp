#include <array>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "dialog/config_layout.h"
#include "dialog/configuration.h"
#include "dialog/stored_choice.h"
#include "settings/record/settings_text.h"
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

// Why OK does not save a box's text, naming the box by its caption: the file
// would not give the text back as it is (too long, say, when an assistive
// technology set it). The address is written as it stands: it names the
// file too, and the dialog keeps a leading blank there on purpose.
std::optional<std::string> UnkeptBox(const TConfigForm& form) {
    const std::array<std::pair<std::string_view, const std::string*>, 8> boxes = {{
        {names::ED_Port, &form.ED_Port.Text()},
        {names::CB_UserName, &form.CB_UserName.Text()},
        {names::ED_AuthPassword, &form.ED_AuthPassword.Text()},
        {names::ED_PrivPassword, &form.ED_PrivPassword.Text()},
        {names::ED_ContextID, &form.ED_ContextID.Text()},
        {names::ED_ContextName, &form.ED_ContextName.Text()},
        {names::ED_RComm, &form.ED_RComm.Text()},
        {names::ED_WComm, &form.ED_WComm.Text()},
    }};
    for (const auto& [name, text] : boxes) {
        if (auto unkept = UnkeptValue(*text))
            return layout::CaptionWords(layout::FieldCaption(*layout::FindItem(name))) + ": " +
                   *unkept;
    }
    return std::nullopt;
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
        // Refused as a failed save is, before anything is copied.
        if (auto unkept = UnkeptBox(*this)) {
            host_.ShowMessage("Setup Failure!", *unkept);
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
