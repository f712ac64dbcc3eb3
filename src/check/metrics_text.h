#pragma once
// The metrics of a run in the text format that Prometheus and node_exporter's
// textfile collector read.

#include <string>
#include <string_view>

#include "check/run_tally.h"

namespace snmpcfg::check {

// A label's value between its double quotes: backslash, double quote and line
// feed escaped as the format asks, and each byte that is not part of valid
// UTF-8 (which the format refuses) as U+FFFD. Addresses are any text a file
// name may hold.
std::string LabelValue(std::string_view text);

// HELP and TYPE lines and the samples: the devices by verdict (every verdict,
// 0 included), the run's duration and the time it ended (seconds since the
// epoch), and with tally.keepDevices one sample per address, 1 when it
// answered. An address whose label value another took before it (the same
// address given twice) gets no second sample, which the format refuses.
std::string MetricsText(const RunTally& tally, double seconds, double endedAt);

}  // namespace snmpcfg::check
