#pragma once
// The changes that one run of snmpcfg-set makes to every device it names: a
// code of the record for a choice, the text for a box.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "settings/record/settings_schema.h"

namespace snmpcfg::set {

// The four secrets: never taken from an argument.
enum class Secret { ReadCommunity, WriteCommunity, AuthPassword, PrivPassword };
inline constexpr std::size_t kSecretCount = 4;

struct Changes {
    std::optional<SnmpVersion> version;
    std::optional<std::string> port;  // 1 to 65535, as the file holds it
    std::optional<std::string> user;
    std::optional<AuthProtocol> authProtocol;
    std::optional<PrivProtocol> privProtocol;
    std::optional<std::string> contextEngineId;
    std::optional<std::string> contextName;
    std::array<std::optional<std::string>, kSecretCount> secrets;

    bool Empty() const;
};

// The option that names the secret, "--auth-password" and so on.
std::string_view SecretOption(Secret secret);

}  // namespace snmpcfg::set
