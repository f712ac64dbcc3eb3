// snmpcfg-check: asks each device's agent with its saved settings.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "check/check_options.h"
#include "check/check_run.h"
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

// Descriptors kept for everything but the requests: the standard streams,
// the settings file being read, the library's own.
constexpr int kOtherDescriptors = 64;

int Check(const DeviceOptions& options) {
    RunSettings settings;
    settings.folder =
        options.folder.empty() ? DefaultSettingsFolder(ProgramPath()) : options.folder;
    settings.timeoutSeconds = options.timeoutSeconds;
    settings.retries = options.retries;
    std::vector<std::string> addresses;
    if (auto error = ChooseAddresses(options, settings.folder, addresses)) {
        std::fprintf(stderr, "snmpcfg-check: %s\n", Printable(*error).c_str());
        return kUsageError;
    }
    if (addresses.empty()) {
        std::fprintf(stderr, "snmpcfg-check: no settings files in %s\n",
                     Printable(settings.folder).c_str());
        return kAllAnswered;
    }
    settings.jobs = JobsThatFit(options.jobs, kOtherDescriptors);
    ProgressLine progress(fileno(stderr));
    RunReport report;
    report.result = [&](const CheckResult& result) {
        progress.Clear();
        const std::string line = options.json ? ResultJson(result) : ResultLine(result);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    };
    report.progress = [&](std::size_t done, std::size_t total, std::size_t failed) {
        std::fflush(stdout);
        progress.Show(done, total, failed);
    };
    const bool answered = RunChecks(addresses, settings, report);
    progress.Clear();
    return answered ? kAllAnswered : kSomeFailed;
}

// Verdicts that could not be written are lost: no success to report.
int Written(int status) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
    const int failure = errno;
    std::fprintf(stderr, "snmpcfg-check: write error: %s\n", std::strerror(failure));
    return kSomeFailed;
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
            std::fprintf(stderr,
                         "snmpcfg-check: %s\nTry 'snmpcfg-check --help' for more information.\n",
                         Printable(command.error).c_str());
            return kUsageError;
        case ParsedCommand::Action::Run: break;
    }
    try {
        return Check(command.options);
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "snmpcfg-check: %s\n", Printable(failure.what()).c_str());
        return kSomeFailed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    GuardProcess();
    const ParsedCommand command =
        ParseCheckCommand(std::vector<std::string>(argv + 1, argv + argc));
    return Written(Act(command));
}
