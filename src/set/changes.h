#pragma once
// The changes that one run of snmpcfg-set makes to every device it names, in
// the terms of the dialog's controls: an item index for a choice, the text
// for a box.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace snmpcfg::set {

// The four secrets: never taken from an argument.
enum class Secret { ReadCommunity, WriteCommunity, AuthPassword, PrivPassword };
inline constexpr std::size_t kSecretCount = 4;

struct Changes {
    std::optional<int> version;       // index of the version group: 0 v1, 1 v2c, 2 v3
    std::optional<std::string> port;  // 1 to 65535, as the file holds it
    std::optional<std::string> user;
    std::optional<int> authProtocol;  // index of the list: 0 none, 1 md5, 2 sha
    std::optional<int> privProtocol;  // index of the list: 0 none, 1 des, 2 idea
    std::optional<std::string> contextEngineId;
    std::optional<std::string> contextName;
    std::array<std::optional<std::string>, kSecretCount> secrets;

    bool Empty() const;
};

// The option that names the secret, "--auth-password" and so on.
std::string_view SecretOption(Secret secret);

}  // namespace snmpcfg::set
