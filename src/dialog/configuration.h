#pragma once
// Unit Configuration: the dialog TConfigForm, its controls as a headless
// model and its event handlers. No toolkit here; a view shows the model.

#include <string>

#include "dialog/config_layout.h"
#include "dialog/control.h"
#include "dialog/edit_box.h"
#include "dialog/form_host.h"
#include "dialog/list_controls.h"
#include "dialog/startup_switches.h"
#include "dialog/status_bar.h"
#include "settings/record/clock.h"
#include "settings/record/device_settings.h"

namespace snmpcfg {

class TConfigForm : public Control {
public:
    TConfigForm(DeviceSettings& settings, const StartupSwitches& switches, FormHost& host,
                const Clock& clock = SystemClock());

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }

    // Controls, under their names in dialog/control_names.h.
    EditBox ED_IP;
    EditBox ED_Port;
    RadioGroup RG_SNMPProtoclVersion;  // "Protocl": the control's name, kept on purpose
    EditBox ED_RComm;
    EditBox ED_WComm;
    ComboBox CB_UserName;
    DropDownList CB_AuthProtocol;
    EditBox ED_AuthPassword;
    EditBox ED_ContextID;
    DropDownList CB_SecurityLevel;
    DropDownList CB_PrivProtocol;
    EditBox ED_PrivPassword;
    EditBox ED_ContextName;
    StatusBar StatusBar1;
    // The status panels that tell why the address box and the port box
    // refused an edit.
    static constexpr std::size_t kAddressPanel = 0;
    static constexpr std::size_t kPortPanel = 1;

    // Event handlers.
    void FormCreate(Control& Sender);
    void RG_SNMPProtoclVersionClick(Control& Sender);
    void CB_AuthProtocolChange(Control& Sender);
    void CB_PrivProtocolChange(Control& Sender);
    void ED_PortChange(EditBox& Sender);
    void ED_IPChange(EditBox& Sender);
    void BitBtn1Click(Control& Sender);  // BitBtn1 is OK
    void BT_ExitClick(Control& Sender);  // BitBtn2 is Cancel

private:
    DeviceSettings& settings_;
    const StartupSwitches& switches_;
    FormHost& host_;
    const Clock& clock_;
    std::string caption_;
};

// True when the address's first group, before the first ".", is 1 to 223.
// A blank or missing head gives false; a head that is no integer raises
// ConvertError (it is converted untrimmed).
bool FirstOctetValid(const std::string& address);

}  // namespace snmpcfg
