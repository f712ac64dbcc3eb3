#pragma once
// The changes that one run of snmpcfg-set makes to every device it names: a
// code of the record for a choice, the text for a box.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "set/secrets.h"
#include "settings/record/settings_schema.h"

namespace snmpcfg::set {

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

}  // namespace snmpcfg::set
