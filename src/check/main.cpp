// snmpcfg-check: asks each device's agent with its saved settings.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "check/check_options.h"
#include "check/check_run.h"
#include "check/metrics_file.h"
#include "check/metrics_text.h"
#include "check/run_tally.h"
#include "check/status_line.h"
#include "fleet/descriptor_budget.h"
#include "fleet/device_list.h"
#include "fleet/output_text.h"
#include "fleet/progress_line.h"
#include "process/process_guard.h"
#include "settings/record/settings_folder.h"

namespace {

using namespace snmpcfg;
using namespace snmpcfg::check;
using namespace snmpcfg::fleet;

constexpr int kAllAnswered = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

// Descriptors that a run holds beside its requests' sockets: those of the
// settings file being read (a folder of its path, the name looked at, the
// file), and room for a file that the SNMP library opens of its own (its
// configuration).
constexpr int kBesideSockets = 4;

void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// A run that could not tell, told to the monitoring engine.
int Unknown(const std::string& why) {
    PrintLine(UnknownLine(why));
    return static_cast<int>(MonitoringState::Unknown);
}

// A wrong command line, told to a person or, with --monitoring, to the engine.
int UsageFailure(const std::string& error, bool monitoring) {
    if (monitoring) return Unknown(error + " (snmpcfg-check --help tells more)");
    std::fprintf(stderr, "snmpcfg-check: %s\nTry 'snmpcfg-check --help' for more information.\n",
                 Printable(error).c_str());
    return kUsageError;
}

// A run that cannot begin, told to a person or, with --monitoring, to the engine.
int Refused(const std::string& why, bool monitoring) {
    if (monitoring) return Unknown(why);
    std::fprintf(stderr, "snmpcfg-check: %s\n", Printable(why).c_str());
    return kUsageError;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes the metrics file, if asked: why it could not be written, or nothing.
std::string Metrics(const ReportOptions& report, const RunTally& tally, double seconds) {
    if (report.metricsFile.empty()) return {};
    const double endedAt =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::error_code error =
        WriteMetricsFile(report.metricsFile, MetricsText(tally, seconds, endedAt));
    if (!error) return {};
    return "the metrics could not be written to " + report.metricsFile + ": " + error.message();
}

int Check(const DeviceOptions& options, const ReportOptions& report) {
    const auto started = std::chrono::steady_clock::now();
    RunSettings settings;
    settings.folder =
        options.folder.empty() ? DefaultSettingsFolder(ProgramPath()) : options.folder;
    settings.timeoutSeconds = options.timeoutSeconds;
    settings.retries = options.retries;
    std::vector<std::string> addresses;
    if (auto error = ChooseAddresses(options, settings.folder, addresses))
        return Refused(*error, report.monitoring);
    if (addresses.empty())
        std::fprintf(stderr, "snmpcfg-check: no settings files in %s\n",
                     Printable(settings.folder).c_str());
    if (addresses.empty() && !report.monitoring && report.metricsFile.empty()) return kAllAnswered;
    const DescriptorRoom room = RoomFor(options.jobs + kBesideSockets);
    if (room.free <= kBesideSockets)
        return Refused(TooFewDescriptors(room, kBesideSockets + 1), report.monitoring);
    settings.jobs = std::min(options.jobs, room.free - kBesideSockets);
    RunTally tally(report.metricsPerDevice);
    ProgressLine progress(fileno(stderr));
    RunReport runReport;
    runReport.result = [&](const CheckResult& result) {
        tally.Add(result);
        if (report.monitoring) return;
        progress.Clear();
        PrintLine(options.json ? ResultJson(result) : ResultLine(result));
    };
    runReport.progress = [&](std::size_t done, std::size_t total, std::size_t failed) {
        std::fflush(stdout);
        progress.Show(done, total, failed);
    };
    const bool answered = addresses.empty() || RunChecks(addresses, settings, runReport);
    progress.Clear();
    const double seconds = SecondsSince(started);
    const std::string problem = Metrics(report, tally, seconds);
    if (report.monitoring) {
        const MonitoringState state =
            problem.empty() ? StateOf(tally, report.thresholds) : MonitoringState::Unknown;
        PrintLine(StatusLine(state, tally, report.thresholds, seconds, problem));
        return static_cast<int>(state);
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "snmpcfg-check: %s\n", Printable(problem).c_str());
        return kSomeFailed;
    }
    return answered ? kAllAnswered : kSomeFailed;
}

// Verdicts that could not be written are lost: no success to report.
int Written(int status, bool monitoring) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
    const int failure = errno;
    std::fprintf(stderr, "snmpcfg-check: write error: %s\n", std::strerror(failure));
    return monitoring ? static_cast<int>(MonitoringState::Unknown) : kSomeFailed;
}

int Act(const ParsedCommand& command) {
    switch (command.action) {
        case ParsedCommand::Action::Help:
            std::fputs(CheckUsage().c_str(), stdout);
            return kAllAnswered;
        case ParsedCommand::Action::Version:
            std::puts("snmpcfg-check " SNMPCFG_VERSION);
            return kAllAnswered;
        case ParsedCommand::Action::UsageError:
            return UsageFailure(command.error, command.report.monitoring);
        case ParsedCommand::Action::Run: break;
    }
    try {
        return Check(command.options, command.report);
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        if (command.report.monitoring) return Unknown(failure.what());
        std::fprintf(stderr, "snmpcfg-check: %s\n", Printable(failure.what()).c_str());
        return kSomeFailed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    GuardProcess();
    const ParsedCommand command =
        ParseCheckCommand(std::vector<std::string>(argv + 1, argv + argc));
    return Written(Act(command), command.report.monitoring);
}
