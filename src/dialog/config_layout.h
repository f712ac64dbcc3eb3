#pragma once
// The dialog's layout: every control with its parent, kind, place and size at
// 96 dpi, caption or initial text, items, enabled state and tab position. The
// model takes its initial values from here and the view its geometry, so the
// two cannot disagree.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "dialog/control_names.h"
#include "settings/record/settings_schema.h"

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
    std::string_view text;                    // caption ("&" marks the mnemonic) or initial text
    std::array<std::string_view, 3> items{};  // list and radio items; unused ones empty
    bool enabled = true;
    int tabOrder = -1;  // -1: not a tab stop
    // The label that names a field. The window does not link the two (a
    // label's mnemonic does nothing); the name is what a screen reader reads.
    std::string_view label{};
};

inline constexpr std::string_view kWindowCaption = "Device SNMP Configuration";
inline constexpr int kClientWidth = 504;
inline constexpr int kClientHeight = 338;
inline constexpr int kStatusPanel0Width = 200;

// The version group starts with a new record's version selected.
inline constexpr int kInitialVersionIndex =
    *ChoicePosition(kVersionChoices, StoredCode(kNewRecord.version));

// The version choices' captions: the record's texts with their mnemonics.
inline constexpr std::array<std::string_view, 3> kVersionCaptions = {"SNMPv&1", "SNMPv&2c",
                                                                     "SNMPv&3"};

// Radio choices of the version group: each 74 x 23, side by side.
inline constexpr int kVersionChoiceTop = 14;
inline constexpr std::array<int, 3> kVersionChoiceLeft = {8, 82, 156};
inline constexpr int kVersionChoiceWidth = 74;
inline constexpr int kVersionChoiceHeight = 23;

// One row per control reads as a table.
// clang-format off
inline constexpr std::array kItems = {
    Item{names::Panel1, "", Kind::Panel, 0, 0, 504, 319, ""},
    Item{names::ScrollBox1, names::Panel1, Kind::ScrollBox, 1, 1, 502, 272, ""},
    Item{names::StatusBar1, "", Kind::StatusBar, 0, 319, 504, 19, ""},

    Item{names::GroupBox3, names::ScrollBox1, Kind::GroupBox, 8, 7, 489, 58, "General"},
    Item{names::GroupBox1, names::ScrollBox1, Kind::GroupBox, 8, 69, 489, 72, "SNMP V1 && V2"},
    Item{names::GroupBox2, names::ScrollBox1, Kind::GroupBox, 8, 146, 489, 120, "SNMP V3"},

    Item{names::Label1, names::GroupBox3, Kind::Label, 8, 21, 13, 13, "&IP:"},
    Item{names::ED_IP, names::GroupBox3, Kind::Edit, 32, 21, 121, 21, "",
         {}, false, 10, names::Label1},
    Item{names::Label2, names::GroupBox3, Kind::Label, 168, 21, 22, 13, "P&ort:"},
    Item{names::ED_Port, names::GroupBox3, Kind::Edit, 200, 21, 49, 21, kNewRecord.agentPort,
         {}, true, 11, names::Label2},
    Item{names::RG_SNMPProtoclVersion, names::GroupBox3, Kind::RadioGroup, 252, 7, 233, 41,
         "SN&MP Protocol Version", kVersionCaptions, true, 12},

    Item{names::Label4, names::GroupBox1, Kind::Label, 8, 20, 116, 13, "&Read Community String :"},
    Item{names::ED_RComm, names::GroupBox1, Kind::Edit, 142, 17, 121, 21, kNewRecord.readCommunity,
         {}, true, 0, names::Label4},
    Item{names::Label8, names::GroupBox1, Kind::Label, 8, 44, 115, 13, "&Write Community String :"},
    Item{names::ED_WComm, names::GroupBox1, Kind::Edit, 142, 43, 121, 21, kNewRecord.writeCommunity,
         {}, true, 1, names::Label8},

    Item{names::Label3, names::GroupBox2, Kind::Label, 8, 12, 75, 13, "&Security Name :"},
    Item{names::CB_UserName, names::GroupBox2, Kind::ComboBox, 104, 12, 145, 21, "",
         {}, true, 2, names::Label3},
    Item{names::Label6, names::GroupBox2, Kind::Label, 8, 37, 70, 13, "Aut&h Protocol :"},
    Item{names::CB_AuthProtocol, names::GroupBox2, Kind::DropDownList, 104, 37, 145, 21, "",
         ChoiceTexts(kAuthProtocolChoices), true, 4, names::Label6},
    Item{names::Label5, names::GroupBox2, Kind::Label, 8, 60, 77, 13, "&Auth Password :"},
    Item{names::ED_AuthPassword, names::GroupBox2, Kind::MaskedEdit, 104, 60, 145, 21, "",
         {}, true, 3, names::Label5},
    Item{names::Label9, names::GroupBox2, Kind::Label, 8, 87, 92, 13, "Context &Engine ID :"},
    Item{names::ED_ContextID, names::GroupBox2, Kind::Edit, 104, 87, 145, 21, "",
         {}, true, 5, names::Label9},
    Item{names::Label10, names::GroupBox2, Kind::Label, 256, 12, 73, 13, "Security &Level :"},
    Item{names::CB_SecurityLevel, names::GroupBox2, Kind::DropDownList, 344, 12, 137, 21, "",
         ChoiceTexts(kSecurityLevelChoices), false, 8, names::Label10},
    Item{names::Label12, names::GroupBox2, Kind::Label, 256, 37, 66, 13, "Pri&v Protocol :"},
    Item{names::CB_PrivProtocol, names::GroupBox2, Kind::DropDownList, 344, 35, 137, 21, "",
         ChoiceTexts(kPrivProtocolChoices), true, 7, names::Label12},
    Item{names::Label11, names::GroupBox2, Kind::Label, 256, 60, 73, 13, "&Priv Password :"},
    Item{names::ED_PrivPassword, names::GroupBox2, Kind::MaskedEdit, 344, 60, 137, 21, "",
         {}, true, 6, names::Label11},
    Item{names::Label7, names::GroupBox2, Kind::Label, 256, 87, 73, 13, "Context Name :"},
    Item{names::ED_ContextName, names::GroupBox2, Kind::Edit, 344, 87, 136, 21, "",
         {}, true, 9, names::Label7},

    Item{names::BitBtn1, names::Panel1, Kind::Button, 336, 288, 75, 25, "OK", {}, true, 13},
    Item{names::BitBtn2, names::Panel1, Kind::Button, 424, 288, 75, 25, "Cancel", {}, true, 14},
};
// clang-format on

// The item of that name, or nullptr.
constexpr const Item* FindItem(std::string_view name) {
    for (const Item& item : kItems) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

// The item of that name; the name must exist (checked at compile time).
consteval const Item& Find(std::string_view name) {
    const Item* item = FindItem(name);
    if (item == nullptr) throw "no such control in the layout";
    return *item;
}

// The caption that names a control: its label's, or its own where it carries
// one (the version group, a button); "" for the rest.
constexpr std::string_view FieldCaption(const Item& item) {
    if (!item.label.empty()) return FindItem(item.label)->text;
    if (item.kind == Kind::RadioGroup || item.kind == Kind::Button) return item.text;
    return {};
}

// A caption as the window shows it: "&" marks the mnemonic, "&&" stands for
// one "&".
inline std::string ShownText(std::string_view caption) {
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') ++i;  // the mark, or the first of "&&"
        if (i < caption.size()) shown += caption[i];
    }
    return shown;
}

// A caption as words, as a screen reader reads it and a message names its
// field: as shown, without the colon and blanks at its end.
inline std::string CaptionWords(std::string_view caption) {
    std::string words = ShownText(caption);
    while (!words.empty() && (words.back() == ':' || words.back() == ' ')) words.pop_back();
    return words;
}

consteval bool EveryLabelColumnNamesALabel() {
    for (const Item& item : kItems) {
        if (item.label.empty()) continue;
        const Item* label = FindItem(item.label);
        if (label == nullptr || label->kind != Kind::Label) return false;
    }
    return true;
}
static_assert(EveryLabelColumnNamesALabel());

// A caption is its choice's text with one "&" before the mnemonic.
consteval bool CaptionShowsText(std::string_view caption, std::string_view text) {
    const std::size_t mark = caption.find('&');
    if (mark == std::string_view::npos) return false;
    return caption.substr(0, mark) == text.substr(0, mark) &&
           caption.substr(mark + 1) == text.substr(mark);
}

consteval bool VersionCaptionsShowTheRecordsTexts() {
    for (std::size_t i = 0; i < kVersionChoices.size(); ++i) {
        if (!CaptionShowsText(kVersionCaptions[i], kVersionChoices[i].text)) return false;
    }
    return true;
}
static_assert(VersionCaptionsShowTheRecordsTexts());

}  // namespace snmpcfg::layout
