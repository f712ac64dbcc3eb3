/*
 * Turns a finished tally into the single line a monitoring engine reads, and into the state that
 * goes with it. StatusLine joins the state word, the summary, an optional problem and the
 * performance data in that order, so that free text stays ahead of the "|". Device addresses and
 * messages pass through Shown on the way. StateOf works from the tally alone, and StatusLine
 * prints whatever state it is given, so the caller has to bring the two together.
 */
#include "check/status_line.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "fleet/output_text.h"

namespace snmpcfg::check {

namespace {

// Indexed by the value of MonitoringState, so the words must keep the order of that enum.
constexpr std::array<std::string_view, 4> kStateWords = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

// Text from files and the command line, made safe for a terminal and for the
// engine: a "|" would start the performance data.
std::string Shown(std::string_view text) {
    std::string shown = fleet::Printable(text);
    std::replace(shown.begin(), shown.end(), '|', '?');
    return shown;
}

std::string Head(MonitoringState state) {
    return "SNMPCFG " + std::string(kStateWords.at(static_cast<std::size_t>(state))) + " - ";
}

// "a, b, c and 4 more" from the first few of `more + shown.size()` names.
template <typename Names, typename Name>
std::string NameList(const Names& shown, std::size_t all, Name name) {
    std::string list;
    for (const auto& each : shown) {
        if (!list.empty()) list += ", ";
        list += name(each);
    }
    // With 9 failing devices and 5 of them kept this adds " and 4 more"; when every device is
    // already named it adds nothing.
    if (all > shown.size()) list += " and " + std::to_string(all - shown.size()) + " more";
    return list;
}

std::string Summary(const RunTally& tally) {
    if (tally.total == 0) return "no devices to check";
    const std::string of = " of " + std::to_string(tally.Checked()) + " devices ";
    std::string summary;
    // This branch also takes a run in which every file stayed locked: two such files give "0 of 0
    // devices answer; 2 settings files stayed locked: ...".
    if (tally.Failing() == 0) {
        summary = std::to_string(tally.Count(fleet::Verdict::Ok)) + of + "answer";
    } else {
        summary = std::to_string(tally.Failing()) + of + "fail: " +
                  NameList(tally.firstFailing, tally.Failing(), [](const NamedDevice& device) {
                      return Shown(device.address) + " " +
                             std::string(fleet::VerdictName(device.verdict));
                  });
    }
    if (tally.locked > 0) {
        summary += "; " + std::to_string(tally.locked) + " settings " +
                   (tally.locked == 1 ? "file" : "files") + " stayed locked: " +
                   NameList(tally.firstLocked, tally.locked,
                            [](const std::string& address) { return Shown(address); });
    }
    return summary;
}

std::string Count(std::size_t number) { return std::to_string(number); }

// "'label'=value;warn;crit;min;max"
std::string Measure(std::string_view label, const std::string& value, const std::string& warn,
                    const std::string& crit, const std::string& max) {
    return " '" + std::string(label) + "'=" + value + ";" + warn + ";" + crit + ";0;" + max;
}

std::string PerformanceData(const RunTally& tally, const Thresholds& thresholds, double seconds) {
    const std::string total = Count(tally.total);
    // A share's bounds as numbers of devices, like the value they bound.
    const auto bound = [&](const std::optional<ThresholdRange>& range) {
        if (!range) return std::string();
        // With 50 devices checked the scale is 0.5, so a bound of 10% is written as 5, in the same
        // unit as the failing count beside it.
        return RangeText(*range, range->percent ? static_cast<double>(tally.Checked()) / 100 : 1);
    };
    std::string data =
        " |" + Measure("answering", Count(tally.Count(fleet::Verdict::Ok)), "", "", total);
    data += Measure("failing", Count(tally.Failing()), bound(thresholds.warning),
                    bound(thresholds.critical), total);
    // Locked files are in these counts but not in "failing", so the verdicts can add up to more
    // than that number.
    for (std::size_t v = 1; v < kVerdictCount; ++v) {
        const auto verdict = static_cast<fleet::Verdict>(v);
        data += Measure(fleet::VerdictName(verdict), Count(tally.Count(verdict)), "", "", total);
    }
    char time[32];
    std::snprintf(time, sizeof time, "%.3fs", seconds);
    return data + " 'time'=" + time + ";;;0";
}

}  // namespace

MonitoringState StateOf(const RunTally& tally, const Thresholds& thresholds) {
    const double failing = static_cast<double>(tally.Failing());
    const auto alerts = [&](const std::optional<ThresholdRange>& range) {
        if (!range) return false;
        if (!range->percent) return Alerts(*range, failing);
        const double checked = static_cast<double>(tally.Checked());
        // 3 failing of 40 checked gives 7.5. With none checked the share is set to 0, because 0/0
        // is NaN, which lies within no range and would raise each alert that is not an "@" one.
        return Alerts(*range, checked == 0 ? 0 : failing * 100 / checked);
    };
    if (alerts(thresholds.critical)) return MonitoringState::Critical;
    if (alerts(thresholds.warning)) return MonitoringState::Warning;
    // Locked files matter only once neither range alerts, so they cannot hide a warning or a
    // critical state.
    return tally.locked > 0 ? MonitoringState::Unknown : MonitoringState::Ok;
}

std::string StatusLine(MonitoringState state, const RunTally& tally, const Thresholds& thresholds,
                       double seconds, std::string_view problem) {
    std::string line = Head(state) + Summary(tally);
    if (!problem.empty()) line += "; " + Shown(problem);
    return line + PerformanceData(tally, thresholds, seconds);
}

std::string UnknownLine(std::string_view why) {
    return Head(MonitoringState::Unknown) + Shown(why);
}

}  // namespace snmpcfg::check
