/*
 * Constant tables pair control names with pointers to TConfigForm members, so that code can loop
 * over the controls and apply each pointer to whichever form it holds.
 */
#pragma once
// Which member of TConfigForm each widget of the layout shows.

#include <array>
#include <string_view>

#include "dialog/configuration.h"
#include "dialog/control_names.h"

namespace snmpcfg {

struct EditBinding {
    std::string_view name;
    EditBox TConfigForm::*box;
    // Stays -1 for a box without such a panel, so test it before using it as an index.
    int refusalPanel = -1;  // the status panel that tells why an edit was refused
};

// The size is fixed: a missing row would leave an empty name and a null member pointer.
inline constexpr std::array<EditBinding, 8> kEditBindings = {{
    {names::ED_IP, &TConfigForm::ED_IP, TConfigForm::kAddressPanel},
    {names::ED_Port, &TConfigForm::ED_Port, TConfigForm::kPortPanel},
    {names::ED_RComm, &TConfigForm::ED_RComm},
    {names::ED_WComm, &TConfigForm::ED_WComm},
    {names::ED_AuthPassword, &TConfigForm::ED_AuthPassword},
    {names::ED_ContextID, &TConfigForm::ED_ContextID},
    {names::ED_PrivPassword, &TConfigForm::ED_PrivPassword},
    {names::ED_ContextName, &TConfigForm::ED_ContextName},
}};

struct ListBinding {
    std::string_view name;
    DropDownList TConfigForm::*list;
};

inline constexpr std::array<ListBinding, 3> kListBindings = {{
    {names::CB_AuthProtocol, &TConfigForm::CB_AuthProtocol},
    {names::CB_PrivProtocol, &TConfigForm::CB_PrivProtocol},
    {names::CB_SecurityLevel, &TConfigForm::CB_SecurityLevel},
}};

}  // namespace snmpcfg
