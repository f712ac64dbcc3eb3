#pragma once
// The verdict on one device and how it is shown: one line of text for a
// person, or one JSON object for a script. Neither ever holds a secret.

#include <cstdint>
#include <string>

#include "fleet/verdict.h"

namespace snmpcfg::check {

struct CheckResult {
    std::string address;  // the settings file's name
    // The agent asked; empty when nothing was sent. Shown where it is
    // another address than the file's name: the file's AgentIP, or the file
    // that a link leads to, names another.
    std::string agent;
    fleet::Verdict verdict = fleet::Verdict::Failed;
    std::string reason;         // empty for Ok
    fleet::AgentAnswer answer;  // only for Ok
    double roundTripMs = 0;
    // The settings file stayed locked by another program for the whole wait:
    // nothing tells whether its settings work.
    bool locked = false;
};

// "12 days 3:04:05" from hundredths of a second.
std::string UptimeText(std::uint32_t hundredths);

// "127.0.0.1: OK ..." (the agent's name and description cut to a length
// that a line holds) or "127.0.0.1: FAILED, <reason>"; "127.0.0.5: OK
// (agent 127.0.0.1), ..." where the file sent the request elsewhere.
std::string ResultLine(const CheckResult& result);

// One JSON object on one line, the agent's texts whole (JsonLine).
std::string ResultJson(const CheckResult& result);

}  // namespace snmpcfg::check
