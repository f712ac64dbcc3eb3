#include "check/check_result.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "check/output_text.h"

namespace snmpcfg::check {

namespace {

constexpr std::array<std::string_view, 11> kVerdictNames = {
    "ok",
    "no-answer",
    "unknown-user",
    "wrong-auth",
    "wrong-priv",
    "unknown-engine",
    "engine-changed",
    "agent-error",
    "unusable-settings",
    "file-problem",
    "failed",
};

// The first line only: a description often runs over several.
std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// An agent's name or description in a line of text: enough to know the
// device by, however long the agent makes it.
constexpr std::size_t kShownAgentText = 160;

}  // namespace

std::string_view VerdictName(Verdict verdict) {
    return kVerdictNames.at(static_cast<std::size_t>(verdict));
}

std::string UptimeText(std::uint32_t hundredths) {
    const std::uint32_t seconds = hundredths / 100;
    const std::uint32_t days = seconds / 86400;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%u:%02u:%02u", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    if (days == 0) return clock;
    return std::to_string(days) + (days == 1 ? " day " : " days ") + clock;
}

std::string ResultLine(const CheckResult& r) {
    const std::string agent = r.agent.empty() ? "" : " (agent " + Printable(r.agent) + ")";
    std::string line = Printable(r.address) + ": ";
    if (r.verdict != Verdict::Ok) return line + "FAILED" + agent + ", " + Printable(r.reason);
    char time[32];
    std::snprintf(time, sizeof time, "%.1f ms", r.roundTripMs);
    line += "OK" + agent + ", \"" + PrintableCut(r.answer.sysName, kShownAgentText) + "\", \"" +
            PrintableCut(FirstLine(r.answer.sysDescr), kShownAgentText) + "\"";
    if (r.answer.sysUpTime) line += ", up " + UptimeText(*r.answer.sysUpTime);
    return line + ", " + time;
}

std::string ResultJson(const CheckResult& r) {
    nlohmann::ordered_json object;
    object["address"] = r.address;
    if (!r.agent.empty()) object["agent"] = r.agent;
    object["ok"] = r.verdict == Verdict::Ok;
    object["verdict"] = VerdictName(r.verdict);
    if (r.verdict == Verdict::Ok) {
        object["sysName"] = r.answer.sysName;
        object["sysDescr"] = FirstLine(r.answer.sysDescr);
        object["sysObjectID"] = r.answer.sysObjectID;
        if (r.answer.sysUpTime) object["sysUpTime"] = *r.answer.sysUpTime;
        object["roundTripMs"] =
            static_cast<double>(static_cast<long long>(r.roundTripMs * 1000)) / 1000;
    } else {
        object["reason"] = r.reason;
    }
    return JsonLine(object);
}

}  // namespace snmpcfg::check
