#include "check/check_options.h"

#include <getopt.h>
#include <optional>
#include <string>

namespace snmpcfg::check {

namespace {

ParsedCommand Usage(std::string error) {
    ParsedCommand parsed;
    parsed.action = ParsedCommand::Action::UsageError;
    parsed.error = std::move(error);
    return parsed;
}

// Applies one option; a usage error text when its value is out of range.
std::optional<std::string> Apply(int option, const char* value, ParsedCommand& parsed) {
    bool known = true;
    std::optional<std::string> error =
        fleet::ApplyDeviceOption(option, value, parsed.options, known);
    if (known) return error;
    switch (option) {
        case 'h': parsed.action = ParsedCommand::Action::Help; break;
        case 'V': parsed.action = ParsedCommand::Action::Version; break;
        default: return "unknown option";
    }
    return std::nullopt;
}

}  // namespace

ParsedCommand ParseCheckCommand(const std::vector<std::string>& arguments) {
    std::vector<option> table = fleet::kDeviceOptions;
    table.push_back({"help", no_argument, nullptr, 'h'});
    table.push_back({"version", no_argument, nullptr, 'V'});
    ParsedCommand parsed;
    const auto apply = [&](int option, const char* value) { return Apply(option, value, parsed); };
    if (auto error =
            fleet::ScanOptions(arguments, table, std::string(fleet::kDeviceShortOptions) + "hV",
                               apply, parsed.options.addresses))
        return Usage(*error);
    if (parsed.action != ParsedCommand::Action::Run) return parsed;
    if (auto error = fleet::DeviceChoiceError(parsed.options)) return Usage(*error);
    return parsed;
}

std::string CheckUsage() {
    return "Usage: snmpcfg-check [OPTION]... ADDRESS...\n"
           "       snmpcfg-check [OPTION]... --all\n"
           "       snmpcfg-check [OPTION]... --addresses=FILE\n"
           "Asks the SNMP agent of each device for sysName.0, sysDescr.0, sysObjectID.0 and\n"
           "sysUpTime.0 with the settings saved in FOLDER/ADDRESS.cfg, and tells for each\n"
           "device, in the order given, whether it answered.\n"
           "\n" +
           fleet::DeviceChoiceHelp("check") + fleet::FolderOptionHelp() +
           fleet::AgentOptionsHelp() +
           "\n"
           "Exit status: 0 when every device answered, 1 when any did not, the folder\n"
           "could not be read or the verdicts could not be written, 2 for a usage error.\n";
}

}  // namespace snmpcfg::check
