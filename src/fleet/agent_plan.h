#pragma once
// What a device's saved settings ask of its agent, worked out before anything
// is sent: a setting that no request could carry is reported, not tried.

#include <cstdint>
#include <string>
#include <variant>

#include "settings/record/device_settings.h"

namespace snmpcfg::fleet {

// The version and the protocols are the record's own codes (SnmpVersion,
// AuthProtocol, PrivProtocol of settings/record/settings_schema.h); a plan never
// holds CbcIdea. Holds the community and the passwords: they go to the SNMP library and to
// nothing that is shown.
struct AgentPlan {
    std::string agentIp;  // dotted IPv4, checked
    std::uint16_t port = 0;
    SnmpVersion version = SnmpVersion::V2c;
    std::string community;
    std::string securityName;
    AuthProtocol auth = AuthProtocol::None;
    PrivProtocol priv = PrivProtocol::None;
    std::string authPassword;
    std::string privPassword;
    std::string contextEngineId;  // bytes, empty for the agent's own engine
    std::string contextName;

    bool operator==(const AgentPlan&) const = default;
};

// Why the settings cannot be used; the text names keys and harmless values only.
struct Unusable {
    std::string reason;
};

using Plan = std::variant<AgentPlan, Unusable>;

Plan PlanCheck(const DeviceSettings& settings);

// The bytes that hexadecimal digits stand for, with or without a leading
// "0x"; nothing for any other text or an odd number of digits.
std::variant<std::string, Unusable> ContextEngineIdBytes(const std::string& text);

}  // namespace snmpcfg::fleet
