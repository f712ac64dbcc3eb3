/*
 * Shows one CheckResult as a line for a person or as a JSON object for a script. Both name the
 * agent only when it differs from the address, and both read the answer only for an Ok verdict,
 * giving the reason otherwise. The text line makes strings printable and cuts the agent's long
 * ones, while the JSON keeps the name whole and the first line of the description.
 */
#include "check/check_result.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "fleet/output_text.h"
#include "fleet/verdict.h"

namespace snmpcfg::check {

namespace {

// The first line only: a description often runs over several.
std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// An agent's name or description in a line of text: enough to know the
// device by, however long the agent makes it.
constexpr std::size_t kShownAgentText = 160;

// Whether the agent asked is another than the address names.
bool ElsewhereAsked(const CheckResult& r) { return !r.agent.empty() && r.agent != r.address; }

}  // namespace

std::string UptimeText(std::uint32_t hundredths) {
    // 104584500 hundredths are 1045845 seconds: 12 whole days, and 9045 seconds over, shown as "12
    // days 2:30:45". The fraction of a second is dropped.
    const std::uint32_t seconds = hundredths / 100;
    const std::uint32_t days = seconds / 86400;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%u:%02u:%02u", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    if (days == 0) return clock;
    return std::to_string(days) + (days == 1 ? " day " : " days ") + clock;
}

std::string ResultLine(const CheckResult& r) {
    const std::string agent = ElsewhereAsked(r) ? " (agent " + fleet::Printable(r.agent) + ")" : "";
    std::string line = fleet::Printable(r.address) + ": ";
    if (r.verdict != fleet::Verdict::Ok)
        return line + "FAILED" + agent + ", " + fleet::Printable(r.reason);
    char time[32];
    std::snprintf(time, sizeof time, "%.1f ms", r.roundTripMs);
    line += "OK" + agent + ", \"" + fleet::PrintableCut(r.answer.sysName, kShownAgentText) +
            "\", \"" + fleet::PrintableCut(FirstLine(r.answer.sysDescr), kShownAgentText) + "\"";
    if (r.answer.sysUpTime) line += ", up " + UptimeText(*r.answer.sysUpTime);
    return line + ", " + time;
}

std::string ResultJson(const CheckResult& r) {
    // The ordered kind keeps the keys as inserted, so address comes first in the output.
    nlohmann::ordered_json object;
    object["address"] = r.address;
    if (ElsewhereAsked(r)) object["agent"] = r.agent;
    object["ok"] = r.verdict == fleet::Verdict::Ok;
    object["verdict"] = fleet::VerdictName(r.verdict);
    if (r.verdict == fleet::Verdict::Ok) {
        object["sysName"] = r.answer.sysName;
        object["sysDescr"] = FirstLine(r.answer.sysDescr);
        object["sysObjectID"] = r.answer.sysObjectID;
        if (r.answer.sysUpTime) object["sysUpTime"] = *r.answer.sysUpTime;
        // Cuts to whole microseconds without rounding: 12.34567 becomes 12345, then 12.345.
        object["roundTripMs"] =
            static_cast<double>(static_cast<long long>(r.roundTripMs * 1000)) / 1000;
    } else {
        object["reason"] = r.reason;
    }
    return fleet::JsonLine(object);
}

}  // namespace snmpcfg::check
