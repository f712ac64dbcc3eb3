#pragma once
// The command line of snmpcfg-check, in the usual GNU form.

#include <string>
#include <vector>

namespace snmpcfg::check {

struct CheckOptions {
    std::vector<std::string> addresses;
    bool all = false;
    std::string folder;  // empty: the dialog's default folder
    double timeoutSeconds = 2;
    int retries = 1;
    int jobs = 64;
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
