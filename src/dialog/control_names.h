#pragma once
// The name of every control of the dialog, written once. The layout table,
// the form's members, the view's bindings (each widget carries its control's
// name as its object name) and the tests all take the names from here.

#include <array>
#include <string_view>

namespace snmpcfg::names {

inline constexpr std::string_view Panel1 = "Panel1";
inline constexpr std::string_view ScrollBox1 = "ScrollBox1";
inline constexpr std::string_view StatusBar1 = "StatusBar1";
inline constexpr std::string_view GroupBox1 = "GroupBox1";  // SNMP V1 & V2
inline constexpr std::string_view GroupBox2 = "GroupBox2";  // SNMP V3
inline constexpr std::string_view GroupBox3 = "GroupBox3";  // General

inline constexpr std::string_view Label1 = "Label1";
inline constexpr std::string_view Label2 = "Label2";
inline constexpr std::string_view Label3 = "Label3";
inline constexpr std::string_view Label4 = "Label4";
inline constexpr std::string_view Label5 = "Label5";
inline constexpr std::string_view Label6 = "Label6";
inline constexpr std::string_view Label7 = "Label7";
inline constexpr std::string_view Label8 = "Label8";
inline constexpr std::string_view Label9 = "Label9";
inline constexpr std::string_view Label10 = "Label10";
inline constexpr std::string_view Label11 = "Label11";
inline constexpr std::string_view Label12 = "Label12";

inline constexpr std::string_view ED_IP = "ED_IP";
inline constexpr std::string_view ED_Port = "ED_Port";
// "Protocl" keeps its spelling on purpose: it is the name the control has
// always had, and the name the widget is found by.
inline constexpr std::string_view RG_SNMPProtoclVersion = "RG_SNMPProtoclVersion";
inline constexpr std::string_view ED_RComm = "ED_RComm";
inline constexpr std::string_view ED_WComm = "ED_WComm";
inline constexpr std::string_view CB_UserName = "CB_UserName";
inline constexpr std::string_view CB_AuthProtocol = "CB_AuthProtocol";
inline constexpr std::string_view ED_AuthPassword = "ED_AuthPassword";
inline constexpr std::string_view ED_ContextID = "ED_ContextID";
inline constexpr std::string_view CB_SecurityLevel = "CB_SecurityLevel";
inline constexpr std::string_view CB_PrivProtocol = "CB_PrivProtocol";
inline constexpr std::string_view ED_PrivPassword = "ED_PrivPassword";
inline constexpr std::string_view ED_ContextName = "ED_ContextName";

// The buttons keep their old numbered names: BitBtn1 is OK, BitBtn2 is Cancel.
inline constexpr std::string_view BitBtn1 = "BitBtn1";
inline constexpr std::string_view BitBtn2 = "BitBtn2";

// The parts that the view adds: the version group's choices, named after the
// group with their number, and the status bar's two panels.
inline constexpr std::array<std::string_view, 3> kVersionChoices = {
    "RG_SNMPProtoclVersion1", "RG_SNMPProtoclVersion2", "RG_SNMPProtoclVersion3"};
inline constexpr std::array<std::string_view, 2> kStatusPanels = {"StatusPanel0", "StatusPanel1"};

}  // namespace snmpcfg::names
