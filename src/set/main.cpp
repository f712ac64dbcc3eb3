// snmpcfg-set: changes many devices' settings under the dialog's rules.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "fleet/device_list.h"
#include "fleet/output_text.h"
#include "fleet/progress_line.h"
#include "process/process_guard.h"
#include "set/secret_input.h"
#include "set/set_options.h"
#include "set/set_result.h"
#include "set/set_run.h"
#include "settings/record/settings_folder.h"

namespace {

using namespace snmpcfg;
using namespace snmpcfg::set;

constexpr int kAllDone = 0;
constexpr int kSomeNotChanged = 1;
constexpr int kUsageError = 2;

// Why a result could not be written, once one could not.
int outputFailure = 0;

int Set(SetOptions& options) {
    const fleet::DeviceOptions& devices = options.devices;
    SetRunSettings settings;
    if (!options.candidatesFile.empty()) {
        auto candidates = ReadCandidates(options.candidatesFile, ChangesGiven(options));
        if (const auto* refused = std::get_if<std::string>(&candidates)) {
            std::fprintf(stderr, "snmpcfg-set: %s\n", fleet::Printable(*refused).c_str());
            return kUsageError;
        }
        settings.candidates = std::get<std::vector<Candidate>>(std::move(candidates));
        settings.replaceWorking = options.replaceWorking;
    }
    settings.folder =
        devices.folder.empty() ? DefaultSettingsFolder(ProgramPath()) : devices.folder;
    // The list first: a secret typed for a list that cannot be read is typed for nothing.
    std::vector<std::string> addresses;
    if (auto error = fleet::ChooseAddresses(devices, settings.folder, addresses)) {
        std::fprintf(stderr, "snmpcfg-set: %s\n", fleet::Printable(*error).c_str());
        return kUsageError;
    }
    // Nor is one typed for a run that cannot start.
    const SetLimits limits =
        LimitsThatFit(devices.jobs, options.verify || !settings.candidates.empty());
    if (!limits.tooFew.empty()) {
        std::fprintf(stderr, "snmpcfg-set: %s\n", limits.tooFew.c_str());
        return kUsageError;
    }
    if (auto error = ReadSecrets(options.secretSources, options.changes)) {
        std::fprintf(stderr, "snmpcfg-set: %s\n", fleet::Printable(error->text).c_str());
        return error->usage ? kUsageError : kSomeNotChanged;
    }
    AddCommonChanges(settings.candidates, options.changes);
    settings.create = options.create;
    settings.dryRun = options.dryRun;
    settings.verify = options.verify;
    settings.timeoutSeconds = devices.timeoutSeconds;
    settings.retries = devices.retries;
    settings.jobs = limits.jobs;
    settings.batchSize = limits.batchSize;
    settings.overlap = limits.overlap;
    if (addresses.empty()) {
        std::fprintf(stderr, "snmpcfg-set: no settings files in %s\n",
                     fleet::Printable(settings.folder).c_str());
        return kAllDone;
    }
    fleet::ProgressLine progress(fileno(stderr), "done");
    SetReport report;
    // A reader that went away (a closed pipe) ends the run: what it has
    // begun is finished and made durable, and the run says so by its status.
    report.result = [&](const SetResult& result) {
        progress.Clear();
        const std::string line = devices.json ? ResultJson(result) : ResultLine(result);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        if (std::ferror(stdout) == 0) return true;
        if (outputFailure == 0) outputFailure = errno;
        return false;
    };
    report.progress = [&](std::size_t done, std::size_t total, std::size_t failed) {
        if (!progress.Shown()) return;  // results then go out a buffer at a time
        std::fflush(stdout);
        progress.Show(done, total, failed);
    };
    const bool done = RunSet(addresses, options.changes, settings, report);
    progress.Clear();
    return done ? kAllDone : kSomeNotChanged;
}

// Results that could not be written are lost: no success to report.
int Written(int status) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
    const int failure = outputFailure != 0 ? outputFailure : errno;
    std::fprintf(stderr, "snmpcfg-set: write error: %s\n", std::strerror(failure));
    return kSomeNotChanged;
}

int Act(ParsedSetCommand& command) {
    switch (command.action) {
        case ParsedSetCommand::Action::Help:
            std::fputs(SetUsage().c_str(), stdout);
            return kAllDone;
        case ParsedSetCommand::Action::Version:
            std::puts("snmpcfg-set " SNMPCFG_VERSION);
            return kAllDone;
        case ParsedSetCommand::Action::UsageError:
            std::fprintf(stderr,
                         "snmpcfg-set: %s\nTry 'snmpcfg-set --help' for more information.\n",
                         fleet::Printable(command.error).c_str());
            return kUsageError;
        case ParsedSetCommand::Action::Run: break;
    }
    try {
        return Set(command.options);
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "snmpcfg-set: %s\n", fleet::Printable(failure.what()).c_str());
        return kSomeNotChanged;
    }
}

}  // namespace

int main(int argc, char** argv) {
    GuardProcess();
    // A closed output is a failed write, told and answered, not a silent death mid-batch.
    std::signal(SIGPIPE, SIG_IGN);
    ParsedSetCommand command = ParseSetCommand(std::vector<std::string>(argv + 1, argv + argc));
    return Written(Act(command));
}
