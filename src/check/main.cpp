// snmpcfg-check: asks each device's agent with its saved settings.

#include <sys/resource.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "check/check_options.h"
#include "check/check_run.h"
#include "check/device_list.h"
#include "check/progress_line.h"
#include "settings/process_guard.h"
#include "settings/settings_folder.h"

namespace {

using namespace snmpcfg;
using namespace snmpcfg::check;

constexpr int kAllAnswered = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

// Descriptors kept for everything but the requests: the standard streams,
// the settings file being read, the library's own.
constexpr rlim_t kOtherDescriptors = 64;

// Every request in flight holds a socket: the limit is raised as far as the
// system lets it, and the jobs are what then fits, so that no device fails
// for want of a socket of our own.
int JobsThatFit(int jobs) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return jobs;
    const rlim_t wanted = static_cast<rlim_t>(jobs) + kOtherDescriptors;
    if (files.rlim_cur >= wanted) return jobs;
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= wanted) return jobs;
    const rlim_t room = files.rlim_cur > kOtherDescriptors * 2 ? files.rlim_cur - kOtherDescriptors
                                                               : files.rlim_cur / 2;
    return static_cast<int>(std::max<rlim_t>(1, room));
}

int Check(const CheckOptions& options) {
    RunSettings settings;
    settings.folder =
        options.folder.empty() ? DefaultSettingsFolder(ProgramPath()) : options.folder;
    settings.timeoutSeconds = options.timeoutSeconds;
    settings.retries = options.retries;
    const std::vector<std::string> addresses =
        options.all ? AddressesInFolder(settings.folder) : options.addresses;
    if (addresses.empty()) {
        std::fprintf(stderr, "snmpcfg-check: no settings files in %s\n", settings.folder.c_str());
        return kAllAnswered;
    }
    settings.jobs = JobsThatFit(options.jobs);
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
                         command.error.c_str());
            return kUsageError;
        case ParsedCommand::Action::Run: break;
    }
    try {
        return Check(command.options);
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "snmpcfg-check: %s\n", failure.what());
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
