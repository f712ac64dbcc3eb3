#pragma once
// The command line of snmpcfg-check, in the usual GNU form.

#include <string>
#include <vector>

#include "check/status_line.h"
#include "fleet/device_options.h"

namespace snmpcfg::check {

// Where the verdicts go besides, or instead of, one line per device.
struct ReportOptions {
    bool monitoring = false;  // --monitoring: one status line for a monitoring engine
    Thresholds thresholds;    // -w, -c; with --monitoring and neither, any failure is critical
    std::string metricsFile;  // --metrics; empty: none
    bool metricsPerDevice = false;
};

struct ParsedCommand {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    fleet::DeviceOptions options;
    ReportOptions report;  // report.monitoring is set for a usage error too
    std::string error;     // for UsageError
};

ParsedCommand ParseCheckCommand(const std::vector<std::string>& arguments);

// The text of --help.
std::string CheckUsage();

}  // namespace snmpcfg::check
