/*
 * Builds the dialog's model from the layout table, which gives the controls their starting text,
 * items and enabled state, and then ties their events to the form's handlers. The record in
 * `settings` is not read here. The form keeps references to the record, switches, host and clock,
 * so all four must outlive it.
 */
#include "dialog/configuration.h"

#include <string>
#include <vector>

namespace snmpcfg {

namespace {

std::vector<std::string> ItemsOf(const layout::Item& item) {
    std::vector<std::string> items;
    // An item holds a fixed array of three texts; the unused empty ones would otherwise show up as
    // blank choices.
    for (std::string_view text : item.items) {
        if (!text.empty()) items.emplace_back(text);
    }
    return items;
}

EditBox EditFrom(const layout::Item& item) { return EditBox(std::string(item.text), item.enabled); }

DropDownList ListFrom(const layout::Item& item) {
    return DropDownList(ItemsOf(item), item.enabled);
}

}  // namespace

// layout::Find runs at compile time, so a control name that is missing from the table stops the
// build.
TConfigForm::TConfigForm(DeviceSettings& settings, const StartupSwitches& switches, FormHost& host,
                         const Clock& clock)
    : ED_IP(EditFrom(layout::Find(names::ED_IP))),
      ED_Port(EditFrom(layout::Find(names::ED_Port))),
      RG_SNMPProtoclVersion(ItemsOf(layout::Find(names::RG_SNMPProtoclVersion)),
                            layout::kInitialVersionIndex),
      ED_RComm(EditFrom(layout::Find(names::ED_RComm))),
      ED_WComm(EditFrom(layout::Find(names::ED_WComm))),
      CB_UserName(layout::Find(names::CB_UserName).enabled),
      CB_AuthProtocol(ListFrom(layout::Find(names::CB_AuthProtocol))),
      ED_AuthPassword(EditFrom(layout::Find(names::ED_AuthPassword))),
      ED_ContextID(EditFrom(layout::Find(names::ED_ContextID))),
      CB_SecurityLevel(ListFrom(layout::Find(names::CB_SecurityLevel))),
      CB_PrivProtocol(ListFrom(layout::Find(names::CB_PrivProtocol))),
      ED_PrivPassword(EditFrom(layout::Find(names::ED_PrivPassword))),
      ED_ContextName(EditFrom(layout::Find(names::ED_ContextName))),
      settings_(settings),
      switches_(switches),
      host_(host),
      clock_(clock),
      caption_(layout::kWindowCaption) {
    // Tied only after the controls have their starting values, so setting those calls no handler.
    // The lambdas hold `this`, so the form must stay at its address while its controls can raise
    // events.
    RG_SNMPProtoclVersion.OnClick = [this](Control& sender) { RG_SNMPProtoclVersionClick(sender); };
    CB_AuthProtocol.OnChange = [this](Control& sender) { CB_AuthProtocolChange(sender); };
    CB_PrivProtocol.OnChange = [this](Control& sender) { CB_PrivProtocolChange(sender); };
    ED_Port.OnChange = [this](EditBox& sender) { ED_PortChange(sender); };
    ED_IP.OnChange = [this](EditBox& sender) { ED_IPChange(sender); };
}

}  // namespace snmpcfg
