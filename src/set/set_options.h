#pragma once
// The command line of snmpcfg-set, in the usual GNU form. A secret's option
// names where to read it (a file, or "-" for standard input), never the
// secret itself, which would show in the process list.

#include <string>
#include <utility>
#include <vector>

#include "fleet/device_options.h"
#include "set/changes.h"

namespace snmpcfg::set {

struct SecretSource {
    Secret secret;
    std::string from;  // a file, or "-" for standard input (a prompt on a terminal)
};

struct SetOptions {
    fleet::DeviceOptions devices;  // addresses or --all, folder, timeout, retries, jobs, json
    Changes changes;               // secrets still unread
    std::vector<SecretSource> secretSources;  // in the order given
    bool create = false;
    bool dryRun = false;
    bool verify = false;
    std::string candidatesFile;  // --candidates: tried in turn on each device
    bool replaceWorking = false;
};

// The command line's changes with each secret that it gives counted as set
// though not yet read: what a candidate may not set beside them.
Changes ChangesGiven(const SetOptions& options);

struct ParsedSetCommand {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    SetOptions options;
    std::string error;  // for UsageError
};

ParsedSetCommand ParseSetCommand(const std::vector<std::string>& arguments);

// The text of --help.
std::string SetUsage();

}  // namespace snmpcfg::set
