#pragma once
// The command line of snmpcfg-check, in the usual GNU form.

#include <string>
#include <vector>

#include "check/check_defaults.h"

namespace snmpcfg::check {

struct CheckOptions {
    std::vector<std::string> addresses;
    bool all = false;
    std::string folder;  // empty: the dialog's default folder
    double timeoutSeconds = kDefaultTimeoutSeconds;
    int retries = kDefaultRetries;
    int jobs = kDefaultJobs;
    bool json = false;
};

struct ParsedCommand {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    CheckOptions options;
    std::string error;  // for UsageError
};

ParsedCommand ParseCheckCommand(const std::vector<std::string>& arguments);

// The text of --help.
std::string CheckUsage();

}  // namespace snmpcfg::check
