#include "set/changes.h"

#include <algorithm>

namespace snmpcfg::set {

bool Changes::Empty() const {
    const bool noSecret = std::none_of(secrets.begin(), secrets.end(),
                                       [](const auto& secret) { return secret.has_value(); });
    return noSecret && !version && !port && !user && !authProtocol && !privProtocol &&
           !contextEngineId && !contextName;
}

std::string_view SecretOption(Secret secret) {
    static constexpr std::array<std::string_view, kSecretCount> kOptions = {
        "--read-community", "--write-community", "--auth-password", "--priv-password"};
    return kOptions[static_cast<std::size_t>(secret)];
}

}  // namespace snmpcfg::set
