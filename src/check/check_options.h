#pragma once
// The command line of snmpcfg-check, in the usual GNU form.

#include <string>
#include <vector>

#include "fleet/device_options.h"

namespace snmpcfg::check {

struct ParsedCommand {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    fleet::DeviceOptions options;
    std::string error;  // for UsageError
};

ParsedCommand ParseCheckCommand(const std::vector<std::string>& arguments);

// The text of --help.
std::string CheckUsage();

}  // namespace snmpcfg::check
