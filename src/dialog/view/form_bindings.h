#pragma once
// Which member of TConfigForm each widget of the layout shows.

#include <array>
#include <string_view>

#include "dialog/configuration.h"

namespace snmpcfg {

struct EditBinding {
    std::string_view name;
    EditBox TConfigForm::*box;
};

inline constexpr std::array<EditBinding, 8> kEditBindings = {{
    {"ED_IP", &TConfigForm::ED_IP},
    {"ED_Port", &TConfigForm::ED_Port},
    {"ED_RComm", &TConfigForm::ED_RComm},
    {"ED_WComm", &TConfigForm::ED_WComm},
    {"ED_AuthPassword", &TConfigForm::ED_AuthPassword},
    {"ED_ContextID", &TConfigForm::ED_ContextID},
    {"ED_PrivPassword", &TConfigForm::ED_PrivPassword},
    {"ED_ContextName", &TConfigForm::ED_ContextName},
}};

struct ListBinding {
    std::string_view name;
    DropDownList TConfigForm::*list;
};

inline constexpr std::array<ListBinding, 3> kListBindings = {{
    {"CB_AuthProtocol", &TConfigForm::CB_AuthProtocol},
    {"CB_PrivProtocol", &TConfigForm::CB_PrivProtocol},
    {"CB_SecurityLevel", &TConfigForm::CB_SecurityLevel},
}};

inline constexpr std::string_view kUserName = "CB_UserName";
inline constexpr std::string_view kOkButton = "BitBtn1";
inline constexpr std::string_view kCancelButton = "BitBtn2";

}  // namespace snmpcfg
