/*
 * Turns a device's stored text settings into a typed plan for its SNMP request, or into the first
 * reason why they cannot be used. PlanCheck takes the address, the port and the version in that
 * order, then either the community or, for SNMPv3, the user's security; the first refusal ends the
 * work and the half-filled plan is dropped. Reasons quote stored values such as a port or a
 * protocol code, but never the community or a password. Nothing is sent here.
 */
#include "fleet/agent_plan.h"

#include <arpa/inet.h>

#include <array>
#include <optional>
#include <string_view>

#include "text/whole_number.h"

namespace snmpcfg::fleet {

namespace {

// SNMP's engine IDs are at most 32 bytes long.
constexpr std::size_t kMaxEngineIdBytes = 32;
// Net-SNMP turns a password into a key only from 8 characters on.
constexpr std::size_t kMinPasswordLength = 8;

std::string InDoubleQuotes(const std::string& text) { return "\"" + text + "\""; }

// A plain decimal number; nothing for anything else.
std::optional<int> Decimal(const std::string& text) {
    const std::optional<int> value = WholeNumber<int>(text);
    if (!value || *value < 0) return std::nullopt;
    return value;
}

// A stored protocol code, read as a plain decimal number.
template <typename Code, std::size_t N>
std::optional<Code> StoredChoice(const std::array<Choice<Code>, N>& table,
                                 const std::string& text) {
    const auto number = Decimal(text);
    return number ? CodeOf(table, *number) : std::nullopt;
}

std::variant<std::uint16_t, Unusable> Port(const std::string& text) {
    if (text.empty()) return Unusable{"no agent port (AgentPort is empty)"};
    const auto port = Decimal(text);
    // The range is checked while the number is still an int: cast first, 70000 would wrap to 4464
    // and pass as a port.
    if (!port || *port == 0 || *port > 65535)
        return Unusable{"AgentPort " + InDoubleQuotes(text) +
                        " is not a port number from 1 to 65535"};
    return static_cast<std::uint16_t>(*port);
}

std::optional<Unusable> CheckAddress(const std::string& address) {
    if (address.empty()) return Unusable{"no agent address (AgentIP is empty)"};
    in_addr parsed{};
    // inet_pton takes only four dotted decimal parts, so a host name or a short form such as
    // "10.1" is refused, and no name is looked up. The parsed address is discarded; the plan keeps
    // the text.
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return Unusable{"AgentIP " + InDoubleQuotes(address) + " is not an IPv4 address"};
    }
    return std::nullopt;
}

// Fills `plan` as the checks pass, so after a refusal it is only partly set and the caller must
// not use it.
std::optional<Unusable> PlanUserSecurity(const DeviceSettings& s, AgentPlan& plan) {
    if (s.SecurityName.empty()) return Unusable{"no SNMPv3 user (SecurityName is empty)"};
    plan.securityName = s.SecurityName;
    const auto auth = StoredChoice(kAuthProtocolChoices, s.AuthProtocol);
    if (!auth) {
        return Unusable{"AuthProtocol " + InDoubleQuotes(s.AuthProtocol) + " is not " +
                        CodeList(kAuthProtocolChoices)};
    }
    const auto priv = StoredChoice(kPrivProtocolChoices, s.PrivProtocol);
    if (!priv) {
        return Unusable{"PrivProtocol " + InDoubleQuotes(s.PrivProtocol) + " is not " +
                        CodeList(kPrivProtocolChoices)};
    }
    if (*priv == PrivProtocol::CbcIdea) {
        return Unusable{"privacy protocol CBC-IDEA is offered by no current agent or SNMP library"};
    }
    if (*auth == AuthProtocol::None && *priv != PrivProtocol::None) {
        return Unusable{"privacy without authentication (PrivProtocol " + StoredText(*priv) +
                        " with AuthProtocol " + StoredText(*auth) + ")"};
    }
    // The level follows from the two protocols, so the stored one is only compared with it. The
    // comparison is of texts: the stored level must be spelled exactly as StoredText writes it.
    const std::string level = StoredText(LevelOf(*auth, *priv));
    if (s.SecurityLevel != level) {
        return Unusable{"SecurityLevel " + InDoubleQuotes(s.SecurityLevel) +
                        " does not match the protocols (AuthProtocol " + s.AuthProtocol +
                        ", PrivProtocol " + s.PrivProtocol + " give " + level + ")"};
    }
    plan.auth = *auth;
    plan.priv = *priv;
    // A password's length matters only when its protocol is in use; an unused password is still
    // copied into the plan, whatever its length.
    if (plan.auth != AuthProtocol::None && s.AuthPassword.size() < kMinPasswordLength) {
        return Unusable{"the authentication password is shorter than 8 characters"};
    }
    if (plan.priv != PrivProtocol::None && s.PrivPassword.size() < kMinPasswordLength) {
        return Unusable{"the privacy password is shorter than 8 characters"};
    }
    plan.authPassword = s.AuthPassword;
    plan.privPassword = s.PrivPassword;
    auto engine = ContextEngineIdBytes(s.ContextEngineID);
    if (auto* bad = std::get_if<Unusable>(&engine)) return *bad;
    plan.contextEngineId = std::get<std::string>(std::move(engine));
    plan.contextName = s.ContextName;
    return std::nullopt;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::variant<std::string, Unusable> ContextEngineIdBytes(const std::string& text) {
    std::string_view digits = text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    const Unusable notHex{"ContextEngineID " + InDoubleQuotes(text) + " is not hexadecimal"};
    // An empty setting is valid and gives no bytes, but a bare "0x" is refused.
    if (digits.empty() && !text.empty()) return notHex;
    for (const char c : digits) {
        if (HexDigit(c) < 0) return notHex;
    }
    // Must come before the loop below, which reads the digits in pairs and would run past the end
    // on an odd count.
    if (digits.size() % 2 != 0)
        return Unusable{"ContextEngineID " + InDoubleQuotes(text) + " has an odd number of digits"};
    if (digits.size() / 2 > kMaxEngineIdBytes) {
        return Unusable{"ContextEngineID " + InDoubleQuotes(text) + " is longer than 32 bytes"};
    }
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        // Both digits are known to be valid here, so HexDigit cannot give -1: "8F" becomes 8 * 16
        // + 15 = 143.
        bytes.push_back(static_cast<char>(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1])));
    }
    return bytes;
}

Plan PlanCheck(const DeviceSettings& s) {
    AgentPlan plan;
    if (auto bad = CheckAddress(s.AgentIP)) return *bad;
    plan.agentIp = s.AgentIP;
    auto port = Port(s.AgentPort);
    if (auto* bad = std::get_if<Unusable>(&port)) return *bad;
    plan.port = std::get<std::uint16_t>(port);
    const auto version = CodeOfText(kVersionChoices, s.Version);
    if (!version) {
        return Unusable{"Version " + InDoubleQuotes(s.Version) + " is not " +
                        CodeList(kVersionChoices)};
    }
    plan.version = *version;
    // Without SNMPv3 the user, protocol and engine settings are not looked at, so a bad one does
    // not stop the check. The community is taken as it stands, even when empty.
    if (*version != SnmpVersion::V3) {
        plan.community = s.GetCommStr;
        return plan;
    }
    if (auto bad = PlanUserSecurity(s, plan)) return *bad;
    return plan;
}

}  // namespace snmpcfg::fleet
