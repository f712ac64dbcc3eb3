#pragma once
// The one line that snmpcfg-check --monitoring prints, in the form that
// monitoring engines read from their checks: "SNMPCFG STATE - summary |
// performance data", and the state that is its exit status.

#include <optional>
#include <string>
#include <string_view>

#include "check/run_tally.h"
#include "check/threshold_range.h"

namespace snmpcfg::check {

enum class MonitoringState { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

// Over the number of failing devices, or their share of the devices checked.
struct Thresholds {
    std::optional<ThresholdRange> warning;
    std::optional<ThresholdRange> critical;
};

// CRITICAL when the critical range alerts, else WARNING when the warning
// range does, else OK; an OK run in which a settings file stayed locked is
// UNKNOWN, since nothing tells whether that device's settings work.
MonitoringState StateOf(const RunTally& tally, const Thresholds& thresholds);

// The status line, without a line end. The summary counts the devices and
// names the first few that failed with their verdicts; `problem`, when not
// empty, is told after it. The performance data gives the devices that
// answered, those that failed (with the thresholds, as numbers of devices),
// those of each failing verdict, and the run's time.
std::string StatusLine(MonitoringState state, const RunTally& tally, const Thresholds& thresholds,
                       double seconds, std::string_view problem = {});

// "SNMPCFG UNKNOWN - <why>": a run that could not tell.
std::string UnknownLine(std::string_view why);

}  // namespace snmpcfg::check
