#pragma once
// The four secrets that snmpcfg-set changes, each described once: its
// option, its prompt, the key that stores it, the dialog's box that takes
// it, and the versions that offer it. Everything that handles a secret by
// kind goes through this table.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "dialog/configuration.h"
#include "settings/record/settings_schema.h"

namespace snmpcfg::set {

enum class Secret { ReadCommunity, WriteCommunity, AuthPassword, PrivPassword };

struct SecretKind {
    Secret secret;
    std::string_view option;  // names where the secret is read from, never the secret
    std::string_view prompt;  // on a terminal
    std::string DeviceSettings::*key;
    EditBox TConfigForm::*box;
    bool v3;  // offered for SNMPv3; else for SNMPv1 and SNMPv2c
};

inline constexpr std::array<SecretKind, 4> kSecrets = {{
    {Secret::ReadCommunity, "--read-community", "Read community: ", &DeviceSettings::GetCommStr,
     &TConfigForm::ED_RComm, false},
    {Secret::WriteCommunity, "--write-community", "Write community: ", &DeviceSettings::SetCommStr,
     &TConfigForm::ED_WComm, false},
    {Secret::AuthPassword, "--auth-password", "Authentication password: ",
     &DeviceSettings::AuthPassword, &TConfigForm::ED_AuthPassword, true},
    {Secret::PrivPassword, "--priv-password", "Privacy password: ", &DeviceSettings::PrivPassword,
     &TConfigForm::ED_PrivPassword, true},
}};
inline constexpr std::size_t kSecretCount = kSecrets.size();

// The table in the enum's order, and a secret key of the schema for each
// secret and a secret for each of the schema's secret keys: a secret added
// in one place and not the other does not compile.
constexpr bool SecretsMatchTheSchema() {
    std::size_t secretKeys = 0;
    for (const SettingsKey& key : kSettingsKeys) secretKeys += key.role == KeyRole::Secret ? 1 : 0;
    if (secretKeys != kSecrets.size()) return false;
    for (std::size_t i = 0; i < kSecrets.size(); ++i) {
        if (static_cast<std::size_t>(kSecrets[i].secret) != i) return false;
        bool found = false;
        for (const SettingsKey& key : kSettingsKeys)
            found = found || (key.field == kSecrets[i].key && key.role == KeyRole::Secret);
        if (!found) return false;
    }
    return true;
}
static_assert(SecretsMatchTheSchema());

constexpr const SecretKind& KindOf(Secret secret) {
    return kSecrets[static_cast<std::size_t>(secret)];
}

}  // namespace snmpcfg::set
