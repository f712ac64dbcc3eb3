#pragma once
// The verdict on one device's agent, and what an agent that answered told.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace snmpcfg::fleet {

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

// A short fixed name of the verdict for scripts ("ok", "no-answer", ...).
std::string_view VerdictName(Verdict verdict);

}  // namespace snmpcfg::fleet
