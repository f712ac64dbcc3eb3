/*
 * Turns the arguments of the check command into a ParsedCommand: an action, the device options and
 * the report options, or a usage error. ParseCheckCommand hands the joined option table to
 * fleet::ScanOptions with a callback to Apply, which offers an option to the shared device options
 * first, then to help and version, then to ApplyReport. Rules that span several options wait until
 * the scan is over, since options may come in any order. An error in the scan itself leads to a
 * second pass, MonitoringAsked, that only looks for --monitoring.
 */
#include "check/check_options.h"

#include <getopt.h>
#include <optional>
#include <string>
#include <variant>

namespace snmpcfg::check {

namespace {

// Values above 255 cannot collide with the character code that stands for a short option.
constexpr int kMonitoringOption = 1000;  // long options without a short form
constexpr int kMetricsOption = 1001;
constexpr int kMetricsPerDeviceOption = 1002;

std::vector<option> OptionTable() {
    // Works on a copy, so the shared table stays as it is. No closing zero row is added here;
    // MonitoringAsked appends one to its own copy.
    std::vector<option> table = fleet::kDeviceOptions;
    table.insert(table.end(),
                 {
                     {"monitoring", no_argument, nullptr, kMonitoringOption},
                     {"warning", required_argument, nullptr, 'w'},
                     {"critical", required_argument, nullptr, 'c'},
                     {"metrics", required_argument, nullptr, kMetricsOption},
                     {"metrics-per-device", no_argument, nullptr, kMetricsPerDeviceOption},
                     {"help", no_argument, nullptr, 'h'},
                     {"version", no_argument, nullptr, 'V'},
                 });
    return table;
}

// Must agree with OptionTable: a colon follows each letter that takes a value, so w and c have one
// and h and V do not.
std::string ShortOptions() { return std::string(fleet::kDeviceShortOptions) + "w:c:hV"; }

// Starts from a fresh result, so nothing parsed before the error is carried along except the
// monitoring flag, which sets the form of the message.
ParsedCommand Usage(std::string error, bool monitoring) {
    ParsedCommand parsed;
    parsed.action = ParsedCommand::Action::UsageError;
    parsed.error = std::move(error);
    parsed.report.monitoring = monitoring;
    return parsed;
}

// A threshold's range; the option is given once.
std::optional<std::string> SetRange(std::optional<ThresholdRange>& field, std::string_view option,
                                    const char* value) {
    // Tested before the value is parsed, so a second --warning is refused even when it repeats the
    // first.
    if (field) return std::string(option) + " is given twice";
    auto range = ParseThresholdRange(value);
    if (auto* why = std::get_if<std::string>(&range)) return std::string(option) + ": " + *why;
    field = std::get<ThresholdRange>(range);
    return std::nullopt;
}

// Gives no text when the option was taken, otherwise the usage error. Only the cases whose options
// require a value read it.
std::optional<std::string> ApplyReport(int option, const char* value, ReportOptions& report) {
    switch (option) {
        case kMonitoringOption: report.monitoring = true; return std::nullopt;
        case 'w': return SetRange(report.thresholds.warning, "--warning", value);
        case 'c': return SetRange(report.thresholds.critical, "--critical", value);
        case kMetricsOption:
            // An empty name doubles as "not given", which is why "--metrics=" is refused below
            // rather than stored as a file.
            if (!report.metricsFile.empty()) return "--metrics is given twice";
            report.metricsFile = value;
            if (report.metricsFile.empty()) return "--metrics needs a file";
            return std::nullopt;
        case kMetricsPerDeviceOption: report.metricsPerDevice = true; return std::nullopt;
    }
    return "unknown option";
}

// Applies one option; a usage error text when its value is out of range.
std::optional<std::string> Apply(int option, const char* value, ParsedCommand& parsed) {
    // Stays true when the shared device options recognise the option; their answer, error or none,
    // is then final.
    bool known = true;
    std::optional<std::string> error =
        fleet::ApplyDeviceOption(option, value, parsed.options, known);
    if (known) return error;
    switch (option) {
        // When both -h and -V are applied the later one wins, as each overwrites the action.
        case 'h': parsed.action = ParsedCommand::Action::Help; break;
        case 'V': parsed.action = ParsedCommand::Action::Version; break;
        default: return ApplyReport(option, value, parsed.report);
    }
    return std::nullopt;
}

// Whether --monitoring stands among the options, before or after any error,
// so that a usage error too is told in the form that the engine reads.
// getopt_long goes on past an unknown option or a missing value.
bool MonitoringAsked(const std::vector<std::string>& arguments, std::vector<option> table) {
    // getopt_long takes the first word for the program's name and starts at the second.
    std::vector<std::string> words{"snmpcfg-check"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into words, so words must not grow or change once they are taken.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // getopt_long finds the end of the table by an all-zero row.
    table.push_back({nullptr, 0, nullptr, 0});
    // The leading colon makes a missing value come back as ":" instead of "?"; either way the loop
    // goes on.
    const std::string shorts = ":" + ShortOptions();
    // getopt keeps its place in globals. In glibc, 0 rather than 1 restarts it fully, also
    // dropping a half-read group of short options; opterr = 0 keeps this pass from printing
    // messages.
    optind = 0;
    opterr = 0;
    const int argc = static_cast<int>(words.size());
    for (;;) {
        // A --monitoring that serves as another option's value, as in "-w --monitoring", or that
        // follows "--" does not count.
        const int found = getopt_long(argc, argv.data(), shorts.c_str(), table.data(), nullptr);
        if (found == -1) return false;
        if (found == kMonitoringOption) return true;
    }
}

// Reports the first broken rule only. ParseCheckCommand calls it before filling in the default
// threshold, so a threshold seen here was given by the user.
std::optional<std::string> ReportError(const ParsedCommand& parsed) {
    const ReportOptions& r = parsed.report;
    if (!r.monitoring && (r.thresholds.warning || r.thresholds.critical))
        return "--warning and --critical need --monitoring";
    if (r.monitoring && parsed.options.json) return "--monitoring and --json cannot be combined";
    if (r.metricsPerDevice && r.metricsFile.empty()) return "--metrics-per-device needs --metrics";
    return std::nullopt;
}

}  // namespace

ParsedCommand ParseCheckCommand(const std::vector<std::string>& arguments) {
    const std::vector<option> table = OptionTable();
    ParsedCommand parsed;
    const auto apply = [&](int option, const char* value) { return Apply(option, value, parsed); };
    if (auto error =
            fleet::ScanOptions(arguments, table, ShortOptions(), apply, parsed.options.addresses))
        return Usage(*error, MonitoringAsked(arguments, table));
    // Help and version return before the checks below, so "--help" works without any address.
    if (parsed.action != ParsedCommand::Action::Run) return parsed;
    if (auto error = fleet::DeviceChoiceError(parsed.options))
        return Usage(*error, parsed.report.monitoring);
    if (auto error = ReportError(parsed)) return Usage(*error, parsed.report.monitoring);
    Thresholds& thresholds = parsed.report.thresholds;
    // With 0 failing devices the range 0 to 0 is kept; 1 falls outside it and raises CRITICAL.
    // With -w alone, critical stays unset.
    if (parsed.report.monitoring && !thresholds.warning && !thresholds.critical)
        thresholds.critical = ThresholdRange{0, 0};  // "-c 0": any failing device
    return parsed;
}

// The rows for monitoring, thresholds and metrics are written by hand and must follow changes to
// OptionTable; the shared options bring their own text from fleet.
std::string CheckUsage() {
    return "Usage: snmpcfg-check [OPTION]... ADDRESS...\n"
           "       snmpcfg-check [OPTION]... --all\n"
           "       snmpcfg-check [OPTION]... --addresses=FILE\n"
           "Asks the SNMP agent of each device for sysName.0, sysDescr.0, sysObjectID.0 and\n"
           "sysUpTime.0 with the settings saved in FOLDER/ADDRESS.cfg, and tells for each\n"
           "device, in the order given, whether it answered.\n"
           "\n" +
           fleet::DeviceChoiceHelp("check") + fleet::FolderOptionHelp() +
           "      --monitoring       print one status line for a monitoring engine in place\n"
           "                         of the device lines, and exit 0 OK, 1 WARNING,\n"
           "                         2 CRITICAL or 3 UNKNOWN\n"
           "  -w, --warning=RANGE    with --monitoring: WARNING when the number of failing\n"
           "                         devices (N% for a share of those checked) raises RANGE:\n"
           "                         N (above N), N: (below N), ~:N (above N), N:M (outside),\n"
           "                         @N:M (inside)\n"
           "  -c, --critical=RANGE   the same for CRITICAL; without -w and -c, any failing\n"
           "                         device is CRITICAL\n"
           "      --metrics=FILE     write the run's metrics to FILE for node_exporter's\n"
           "                         textfile collector, replacing it whole\n"
           "      --metrics-per-device  add whether each device answered to the metrics\n" +
           fleet::AgentOptionsHelp() +
           "\n"
           "Exit status: 0 when every device answered, 1 when any did not, the folder\n"
           "could not be read or the verdicts could not be written, 2 for a usage error.\n"
           "With --monitoring: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.\n";
}

}  // namespace snmpcfg::check
