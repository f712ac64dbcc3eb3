/*
 * Turns a device's saved settings into an AgentPlan, or into an Unusable that says in words why no
 * request can be made from them. PlanCheck sets the order: address, port, version and, for version
 * 3, the user's security, where decoding the context engine ID is the last check. The first
 * problem found ends the work, so settings with several faults yield one reason. Nothing is sent
 * or read here; the result depends on the settings' text alone.
 */
#include "check/check_plan.h"

#include <arpa/inet.h>
#include <charconv>
#include <optional>
#include <string_view>

namespace snmpcfg::check {

namespace {

// SNMP's engine IDs are at most 32 bytes long.
constexpr std::size_t kMaxEngineIdBytes = 32;
// Net-SNMP turns a password into a key only from 8 characters on.
constexpr std::size_t kMinPasswordLength = 8;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A small decimal number as the dialog stores it; nothing for anything else.
std::optional<int> SmallNumber(const std::string& text, int highest) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failed] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "161x" is caught by stop != end,
    // and a number too large for int by the error code. Leading zeros pass: "0161" gives 161.
    if (text.empty() || failed != std::errc() || stop != end || value < 0 || value > highest) {
        return std::nullopt;
    }
    return value;
}

std::variant<std::uint16_t, Unusable> Port(const std::string& text) {
    if (text.empty()) return Unusable{"no agent port (AgentPort is empty)"};
    const auto port = SmallNumber(text, 65535);
    // SmallNumber lets 0 through, so it is refused here. With at most 65535 left, the cast below
    // loses nothing.
    if (!port || *port == 0)
        return Unusable{"AgentPort " + Quoted(text) + " is not a port number from 1 to 65535"};
    return static_cast<std::uint16_t>(*port);
}

std::optional<Unusable> CheckAddress(const std::string& address) {
    if (address.empty()) return Unusable{"no agent address (AgentIP is empty)"};
    in_addr parsed{};
    // inet_pton takes four decimal parts and nothing else: host names and short forms such as
    // "127.1" are refused. The parsed address is dropped, as the plan keeps the text.
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return Unusable{"AgentIP " + Quoted(address) + " is not an IPv4 address"};
    }
    return std::nullopt;
}

// Fills the plan's SNMPv3 fields as it checks them, so after an Unusable the plan is half filled
// and must be dropped, as PlanCheck does.
std::optional<Unusable> PlanUserSecurity(const DeviceSettings& s, AgentPlan& plan) {
    if (s.SecurityName.empty()) return Unusable{"no SNMPv3 user (SecurityName is empty)"};
    plan.securityName = s.SecurityName;
    const auto auth = SmallNumber(s.AuthProtocol, 2);
    if (!auth) return Unusable{"AuthProtocol " + Quoted(s.AuthProtocol) + " is not 0, 1 or 2"};
    const auto priv = SmallNumber(s.PrivProtocol, 2);
    if (!priv) return Unusable{"PrivProtocol " + Quoted(s.PrivProtocol) + " is not 0, 1 or 2"};
    if (*priv == 2) {
        return Unusable{"privacy protocol CBC-IDEA is offered by no current agent or SNMP library"};
    }
    if (*auth == 0 && *priv != 0)
        return Unusable{"privacy without authentication (PrivProtocol 1 with AuthProtocol 0)"};
    // AuthProtocol 1 with PrivProtocol 0 gives level 1, and 2 with 1 gives 2. The stored level is
    // compared as text, so "01" does not match 1.
    const int level = *auth == 0 ? 0 : (*priv == 0 ? 1 : 2);
    if (s.SecurityLevel != std::to_string(level)) {
        return Unusable{"SecurityLevel " + Quoted(s.SecurityLevel) +
                        " does not match the protocols (AuthProtocol " + s.AuthProtocol +
                        ", PrivProtocol " + s.PrivProtocol + " give " + std::to_string(level) +
                        ")"};
    }
    plan.auth = static_cast<AuthProtocol>(*auth);
    plan.priv = static_cast<PrivProtocol>(*priv);
    // A password counts only where its protocol is in use; a short one left beside protocol 0 does
    // no harm. The reason leaves out the password's text, unlike the reasons above that quote
    // their field.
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
    const Unusable notHex{"ContextEngineID " + Quoted(text) + " is not hexadecimal"};
    // Empty text is valid and gives no bytes, but a bare "0x" is refused.
    if (digits.empty() && !text.empty()) return notHex;
    for (const char c : digits) {
        if (HexDigit(c) < 0) return notHex;
    }
    if (digits.size() % 2 != 0)
        return Unusable{"ContextEngineID " + Quoted(text) + " has an odd number of digits"};
    if (digits.size() / 2 > kMaxEngineIdBytes) {
        return Unusable{"ContextEngineID " + Quoted(text) + " is longer than 32 bytes"};
    }
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        // Two digits make one byte, high half first: "80ff" gives 8 * 16 + 0 = 128, then 15 * 16 +
        // 15 = 255. The even length checked above keeps i + 1 in range.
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
    // These versions use the community alone, so bad values left in the SNMPv3 fields do not stop
    // the device.
    if (s.Version == "0" || s.Version == "1") {
        plan.version = s.Version == "0" ? SnmpVersion::V1 : SnmpVersion::V2c;
        plan.community = s.GetCommStr;
        return plan;
    }
    if (s.Version != "3") return Unusable{"Version " + Quoted(s.Version) + " is not 0, 1 or 3"};
    plan.version = SnmpVersion::V3;
    if (auto bad = PlanUserSecurity(s, plan)) return *bad;
    return plan;
}

}  // namespace snmpcfg::check
