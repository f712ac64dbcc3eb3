#pragma once
// The changes that one run of snmpcfg-set makes to every device it names: a
// code of the record for a choice, the text for a box.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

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

// Each field of Changes but the secrets, with the record's field that it
// changes: the list that code walking every field reads, so that a field
// added to Changes and here is seen by all of it.
inline constexpr auto kChangeFields =
    std::make_tuple(std::pair{&Changes::version, &DeviceSettings::Version},
                    std::pair{&Changes::port, &DeviceSettings::AgentPort},
                    std::pair{&Changes::user, &DeviceSettings::SecurityName},
                    std::pair{&Changes::authProtocol, &DeviceSettings::AuthProtocol},
                    std::pair{&Changes::privProtocol, &DeviceSettings::PrivProtocol},
                    std::pair{&Changes::contextEngineId, &DeviceSettings::ContextEngineID},
                    std::pair{&Changes::contextName, &DeviceSettings::ContextName});

// Calls visit(mine's field, theirs' same field, key) for every field of two
// sets of changes, the secrets included, with the key that the field changes.
template <typename Mine, typename Visit>
void ForEachField(Mine& mine, const Changes& theirs, Visit&& visit) {
    for (const SecretKind& kind : kSecrets) {
        const auto i = static_cast<std::size_t>(kind.secret);
        visit(mine.secrets[i], theirs.secrets[i], KeyOf(kind.key));
    }
    std::apply(
        [&](const auto&... field) {
            (visit(mine.*field.first, theirs.*field.first, KeyOf(field.second)), ...);
        },
        kChangeFields);
}

}  // namespace snmpcfg::set
