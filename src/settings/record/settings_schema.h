#pragma once
// The record that every program of the suite reads and writes for one device:
// its sixteen keys, the codes it stores for the version, the protocols and the
// security level, their texts, the rule that gives the level, and what a new
// record holds. The dialog, snmpcfg-check and snmpcfg-set take all of it from
// here, so a change made here reaches every one of them, and a change made
// anywhere else is a disagreement that the contract test shows.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace snmpcfg {

// Each field holds its key's value in the form in which it is stored.
struct DeviceSettings {
    std::string AgentIP;
    std::string AgentPort;
    std::string Version;
    std::string SecurityName;
    std::string AuthPassword;
    std::string PrivPassword;
    std::string AuthProtocol;
    std::string PrivProtocol;
    std::string ContextEngineID;
    std::string SecurityLevel;
    std::string ContextName;
    std::string GetCommStr;
    std::string SetCommStr;
    std::string UpdateDate;
    std::string UpdateTime;
    std::string SecurityModel;
};

inline constexpr std::string_view kSettingsSection = "Program Information";

// What a key holds, beside its value's form.
enum class KeyRole {
    Setting,  // set by the user
    Secret,   // a community or password: its value is never shown
    Derived,  // follows from other keys (the security level, from the protocols)
    Stamp,    // set by every save, whatever changed
};

// The sixteen keys in file order, each with its field, its role, and whether
// it stores a choice's code as decimal text.
struct SettingsKey {
    std::string_view name;
    std::string DeviceSettings::*field;
    KeyRole role = KeyRole::Setting;
    bool coded = false;
};
inline constexpr std::array<SettingsKey, 16> kSettingsKeys = {{
    {"AgentIP", &DeviceSettings::AgentIP},
    {"AgentPort", &DeviceSettings::AgentPort},
    {"Version", &DeviceSettings::Version, KeyRole::Setting, true},
    {"SecurityName", &DeviceSettings::SecurityName},
    {"AuthPassword", &DeviceSettings::AuthPassword, KeyRole::Secret},
    {"PrivPassword", &DeviceSettings::PrivPassword, KeyRole::Secret},
    {"AuthProtocol", &DeviceSettings::AuthProtocol, KeyRole::Setting, true},
    {"PrivProtocol", &DeviceSettings::PrivProtocol, KeyRole::Setting, true},
    {"ContextEngineID", &DeviceSettings::ContextEngineID},
    {"SecurityLevel", &DeviceSettings::SecurityLevel, KeyRole::Derived, true},
    {"ContextName", &DeviceSettings::ContextName},
    {"GetCommStr", &DeviceSettings::GetCommStr, KeyRole::Secret},
    {"SetCommStr", &DeviceSettings::SetCommStr, KeyRole::Secret},
    {"UpdateDate", &DeviceSettings::UpdateDate, KeyRole::Stamp},
    {"UpdateTime", &DeviceSettings::UpdateTime, KeyRole::Stamp},
    {"SecurityModel", &DeviceSettings::SecurityModel, KeyRole::Stamp},
}};

// The key that holds `field`.
constexpr std::string_view KeyOf(std::string DeviceSettings::*field) {
    for (const SettingsKey& key : kSettingsKeys) {
        if (key.field == field) return key.name;
    }
    return {};
}

// The codes stored, as decimal text, under Version, AuthProtocol,
// PrivProtocol and SecurityLevel. Version stores SNMP's own version numbers.
inline constexpr std::array<std::string_view, 4> kCodedKeys = {"Version", "AuthProtocol",
                                                               "PrivProtocol", "SecurityLevel"};
enum class SnmpVersion { V1 = 0, V2c = 1, V3 = 3 };
enum class AuthProtocol { None = 0, HmacMd5 = 1, HmacSha = 2 };
enum class PrivProtocol { None = 0, CbcDes = 1, CbcIdea = 2 };
enum class SecurityLevel { NoAuthNoPriv = 0, AuthNoPriv = 1, AuthPriv = 2 };

// The value stored for SecurityModel by every save: the user-based model.
inline constexpr std::string_view kUserSecurityModel = "3";

template <typename Code>
constexpr int StoredCode(Code code) {
    return static_cast<int>(code);
}

// One choice of a setting: its code and the text that shows it. The dialog
// offers the choices of each setting in the order of its table.
template <typename Code>
struct Choice {
    Code code;
    std::string_view text;
};

inline constexpr std::array<Choice<SnmpVersion>, 3> kVersionChoices = {{
    {SnmpVersion::V1, "SNMPv1"},
    {SnmpVersion::V2c, "SNMPv2c"},
    {SnmpVersion::V3, "SNMPv3"},
}};
inline constexpr std::array<Choice<AuthProtocol>, 3> kAuthProtocolChoices = {{
    {AuthProtocol::None, "NONE"},
    {AuthProtocol::HmacMd5, "HMACMD5"},
    {AuthProtocol::HmacSha, "HMAC_SHA"},
}};
inline constexpr std::array<Choice<PrivProtocol>, 3> kPrivProtocolChoices = {{
    {PrivProtocol::None, "NONE"},
    {PrivProtocol::CbcDes, "CBC_DES"},
    {PrivProtocol::CbcIdea, "CBC_IDEA"},
}};
inline constexpr std::array<Choice<SecurityLevel>, 3> kSecurityLevelChoices = {{
    {SecurityLevel::NoAuthNoPriv, "NoAuthNoPriv"},
    {SecurityLevel::AuthNoPriv, "AuthNoPriv"},
    {SecurityLevel::AuthPriv, "AuthPriv"},
}};

// The texts of a table, in its order.
template <typename Code, std::size_t N>
constexpr std::array<std::string_view, N> ChoiceTexts(const std::array<Choice<Code>, N>& table) {
    std::array<std::string_view, N> texts{};
    for (std::size_t i = 0; i < N; ++i) texts[i] = table[i].text;
    return texts;
}

// Where the choice that stores `code` stands in its table; nothing for a code
// that no choice stores.
template <typename Code, std::size_t N>
constexpr std::optional<int> ChoicePosition(const std::array<Choice<Code>, N>& table, int code) {
    for (std::size_t i = 0; i < N; ++i) {
        if (StoredCode(table[i].code) == code) return static_cast<int>(i);
    }
    return std::nullopt;
}

// The code that a table's choice stores under that number; nothing for any
// other number.
template <typename Code, std::size_t N>
constexpr std::optional<Code> CodeOf(const std::array<Choice<Code>, N>& table, int code) {
    const std::optional<int> position = ChoicePosition(table, code);
    if (!position) return std::nullopt;
    return table[static_cast<std::size_t>(*position)].code;
}

// A code as the file stores it.
template <typename Code>
std::string StoredText(Code code) {
    return std::to_string(StoredCode(code));
}

// The code of a stored text exactly as the programs write it; nothing for
// any other text (blanks, signs, leading zeros, other numbers).
template <typename Code, std::size_t N>
std::optional<Code> CodeOfText(const std::array<Choice<Code>, N>& table, std::string_view text) {
    for (const Choice<Code>& choice : table) {
        if (text == StoredText(choice.code)) return choice.code;
    }
    return std::nullopt;
}

// The codes of a table as a message names them: "0, 1 or 3".
template <typename Code, std::size_t N>
std::string CodeList(const std::array<Choice<Code>, N>& table) {
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) list += i + 1 == N ? " or " : ", ";
        list += StoredText(table[i].code);
    }
    return list;
}

// The security level is never chosen: the protocols give it. Privacy without
// authentication is no level of its own, so it gives NoAuthNoPriv.
constexpr SecurityLevel LevelOf(AuthProtocol auth, PrivProtocol priv) {
    if (auth == AuthProtocol::None) return SecurityLevel::NoAuthNoPriv;
    return priv == PrivProtocol::None ? SecurityLevel::AuthNoPriv : SecurityLevel::AuthPriv;
}

// What a new record holds, and what the dialog shows for a device that has
// no file yet. The dialog then takes the address and the write community
// from its command line ("/IP", "/W").
struct NewRecord {
    std::string_view agentPort = "161";
    SnmpVersion version = SnmpVersion::V1;
    AuthProtocol auth = AuthProtocol::None;
    PrivProtocol priv = PrivProtocol::None;
    std::string_view readCommunity = "public";
    std::string_view writeCommunity = "private";
};
inline constexpr NewRecord kNewRecord{};

// kNewRecord as the sixteen stored values, without the address and the
// stamp of a save (UpdateDate, UpdateTime, SecurityModel).
DeviceSettings NewDeviceSettings();

}  // namespace snmpcfg
