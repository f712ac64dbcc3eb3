#pragma once
// The verdict on one device and how it is shown: one line of text for a
// person, or one JSON object for a script. Neither ever holds a secret.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace snmpcfg::check {

enum class Verdict {
    Ok,
    NoAnswer,
    UnknownUser,
    WrongAuth,
    WrongPriv,
    UnknownEngine,
    EngineChanged,  // the engine ID differs from the one that the agent told first
    AgentError,     // an error status or a report from the agent
    Unusable,       // settings that no request could carry
    FileProblem,    // the settings file is missing or cannot be read
    Failed,         // the SNMP library could not send
};

struct AgentAnswer {
    std::string sysName;
    std::string sysDescr;
    std::string sysObjectID;                 // dotted numbers
    std::optional<std::uint32_t> sysUpTime;  // hundredths of a second
};

struct CheckResult {
    std::string address;  // the settings file's name
    // The agent asked, where the file's AgentIP names another address than
    // its name; empty when they agree or nothing was sent.
    std::string agent;
    Verdict verdict = Verdict::Failed;
    std::string reason;  // empty for Ok
    AgentAnswer answer;  // only for Ok
    double roundTripMs = 0;
};

// A short fixed name of the verdict for scripts ("ok", "no-answer", ...).
std::string_view VerdictName(Verdict verdict);

// "12 days 3:04:05" from hundredths of a second.
std::string UptimeText(std::uint32_t hundredths);

// "127.0.0.1: OK ..." (the agent's name and description cut to a length
// that a line holds) or "127.0.0.1: FAILED, <reason>"; "127.0.0.5: OK
// (agent 127.0.0.1), ..." where the file sent the request elsewhere.
std::string ResultLine(const CheckResult& result);

// One JSON object on one line, the agent's texts whole (JsonLine).
std::string ResultJson(const CheckResult& result);

}  // namespace snmpcfg::check
