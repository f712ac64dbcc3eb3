#pragma once
// The dialog's layout: every control with its parent, kind, place and size at
// 96 dpi, caption or initial text, items, enabled state and tab position. The
// model takes its initial values from here and the view its geometry, so the
// two cannot disagree.

#include <array>
#include <span>
#include <string_view>

namespace snmpcfg::layout {

enum class Kind {
    Window,
    Panel,
    ScrollBox,
    GroupBox,
    Label,
    Edit,
    MaskedEdit,
    ComboBox,      // editable
    DropDownList,  // pick only
    RadioGroup,
    Button,
    StatusBar,
};

struct Item {
    std::string_view name;
    std::string_view parent;  // "" for the window itself
    Kind kind;
    int left, top, width, height;
    std::string_view text;  // caption ("&" marks the mnemonic) or initial text
    std::array<std::string_view, 3> items{};  // list and radio items; unused ones empty
    bool enabled = true;
    int tabOrder = -1;  // -1: not a tab stop
};

inline constexpr std::string_view kWindowCaption = "Device SNMP Configuration";
inline constexpr int kClientWidth = 504;
inline constexpr int kClientHeight = 338;
inline constexpr int kStatusPanel0Width = 200;

// The version group starts with its first choice, SNMPv1, selected.
inline constexpr int kInitialVersionIndex = 0;

// Radio choices of the version group: each 74 x 23, side by side.
inline constexpr int kVersionChoiceTop = 14;
inline constexpr std::array<int, 3> kVersionChoiceLeft = {8, 82, 156};
inline constexpr int kVersionChoiceWidth = 74;
inline constexpr int kVersionChoiceHeight = 23;

inline constexpr std::array kItems = {
    Item{"Panel1", "", Kind::Panel, 0, 0, 504, 319, ""},
    Item{"ScrollBox1", "Panel1", Kind::ScrollBox, 1, 1, 502, 272, ""},
    Item{"StatusBar1", "", Kind::StatusBar, 0, 319, 504, 19, ""},

    Item{"GroupBox3", "ScrollBox1", Kind::GroupBox, 8, 7, 489, 58, "General"},
    Item{"GroupBox1", "ScrollBox1", Kind::GroupBox, 8, 69, 489, 72, "SNMP V1 && V2"},
    Item{"GroupBox2", "ScrollBox1", Kind::GroupBox, 8, 146, 489, 120, "SNMP V3"},

    Item{"Label1", "GroupBox3", Kind::Label, 8, 21, 13, 13, "&IP:"},
    Item{"ED_IP", "GroupBox3", Kind::Edit, 32, 21, 121, 21, "", {}, false, 10},
    Item{"Label2", "GroupBox3", Kind::Label, 168, 21, 22, 13, "P&ort:"},
    Item{"ED_Port", "GroupBox3", Kind::Edit, 200, 21, 49, 21, "161", {}, true, 11},
    Item{"RG_SNMPProtoclVersion", "GroupBox3", Kind::RadioGroup, 252, 7, 233, 41,
         "SN&MP Protocol Version", {"SNMPv&1", "SNMPv&2c", "SNMPv&3"}, true, 12},

    Item{"Label4", "GroupBox1", Kind::Label, 8, 20, 116, 13, "&Read Community String :"},
    Item{"ED_RComm", "GroupBox1", Kind::Edit, 142, 17, 121, 21, "public", {}, true, 0},
    Item{"Label8", "GroupBox1", Kind::Label, 8, 44, 115, 13, "&Write Community String :"},
    Item{"ED_WComm", "GroupBox1", Kind::Edit, 142, 43, 121, 21, "private", {}, true, 1},

    Item{"Label3", "GroupBox2", Kind::Label, 8, 12, 75, 13, "&Security Name :"},
    Item{"CB_UserName", "GroupBox2", Kind::ComboBox, 104, 12, 145, 21, "", {}, true, 2},
    Item{"Label6", "GroupBox2", Kind::Label, 8, 37, 70, 13, "Aut&h Protocol :"},
    Item{"CB_AuthProtocol", "GroupBox2", Kind::DropDownList, 104, 37, 145, 21, "",
         {"NONE", "HMACMD5", "HMAC_SHA"}, true, 4},
    Item{"Label5", "GroupBox2", Kind::Label, 8, 60, 77, 13, "&Auth Password :"},
    Item{"ED_AuthPassword", "GroupBox2", Kind::MaskedEdit, 104, 60, 145, 21, "", {}, true, 3},
    Item{"Label9", "GroupBox2", Kind::Label, 8, 87, 92, 13, "Context &Engine ID :"},
    Item{"ED_ContextID", "GroupBox2", Kind::Edit, 104, 87, 145, 21, "", {}, true, 5},
    Item{"Label10", "GroupBox2", Kind::Label, 256, 12, 73, 13, "Security &Level :"},
    Item{"CB_SecurityLevel", "GroupBox2", Kind::DropDownList, 344, 12, 137, 21, "",
         {"NoAuthNoPriv", "AuthNoPriv", "AuthPriv"}, false, 8},
    Item{"Label12", "GroupBox2", Kind::Label, 256, 37, 66, 13, "Pri&v Protocol :"},
    Item{"CB_PrivProtocol", "GroupBox2", Kind::DropDownList, 344, 35, 137, 21, "",
         {"NONE", "CBC_DES", "CBC_IDEA"}, true, 7},
    Item{"Label11", "GroupBox2", Kind::Label, 256, 60, 73, 13, "&Priv Password :"},
    Item{"ED_PrivPassword", "GroupBox2", Kind::MaskedEdit, 344, 60, 137, 21, "", {}, true, 6},
    Item{"Label7", "GroupBox2", Kind::Label, 256, 87, 73, 13, "Context Name :"},
    Item{"ED_ContextName", "GroupBox2", Kind::Edit, 344, 87, 136, 21, "", {}, true, 9},

    Item{"BitBtn1", "Panel1", Kind::Button, 336, 288, 75, 25, "OK", {}, true, 13},
    Item{"BitBtn2", "Panel1", Kind::Button, 424, 288, 75, 25, "Cancel", {}, true, 14},
};

// The item of that name; the name must exist (checked at compile time where
// the call is constant-evaluated).
consteval const Item& Find(std::string_view name) {
    for (const Item& item : kItems) {
        if (item.name == name) return item;
    }
    throw "no such control in the layout";
}

}  // namespace snmpcfg::layout
