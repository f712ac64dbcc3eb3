#pragma once
// The options that both command-line programs take, in the usual GNU form.

#include <getopt.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/defaults.h"
#include "text/whole_number.h"

namespace snmpcfg::fleet {

struct DeviceOptions {
    std::vector<std::string> addresses;
    bool all = false;
    std::string addressFile;  // --addresses: a file, or "-" for standard input; empty: none
    std::string folder;       // empty: the dialog's default folder
    double timeoutSeconds = kDefaultTimeoutSeconds;
    int retries = kDefaultRetries;
    int jobs = kDefaultJobs;
    bool json = false;
};

// The options that every program that works through many devices' files
// takes (--all, --addresses, --folder, --timeout, --retries, --jobs, --json),
// for getopt_long, with their short forms.
extern const std::vector<option> kDeviceOptions;
inline constexpr std::string_view kDeviceShortOptions = "af:t:r:j:";

// Applies one of kDeviceOptions: a usage error text when its value is out of
// range, nothing when it was taken. False in `known` for any other option.
std::optional<std::string> ApplyDeviceOption(int option, const char* value, DeviceOptions& options,
                                             bool& known);

// Takes one option and its value (nullptr for none): a usage error text, or nothing.
using OptionSink = std::function<std::optional<std::string>(int option, const char* value)>;

// Runs getopt_long over the arguments (the program's name left out) with
// `table` (no terminating entry needed) and the short options: each option
// goes to `apply`, every other word to `operands`. The usage error of an
// unknown option, a missing value or `apply`, if any.
std::optional<std::string> ScanOptions(const std::vector<std::string>& arguments,
                                       const std::vector<option>& table,
                                       std::string_view shortOptions, const OptionSink& apply,
                                       std::vector<std::string>& operands);

// The usage error of a command that names its devices in none or more than
// one of the ways (addresses, --all, --addresses), if any.
std::optional<std::string> DeviceChoiceError(const DeviceOptions& options);

// A whole decimal number from `lowest` to `highest`; nothing for any other text.
template <typename Number>
std::optional<Number> NumberIn(std::string_view digits, Number lowest, Number highest) {
    const std::optional<Number> value = WholeNumber<Number>(digits);
    if (!value || !(*value >= lowest && *value <= highest)) return std::nullopt;
    return value;
}

// The lines of --help for --timeout, --retries, --jobs, --json, --help and --version.
std::string AgentOptionsHelp();

// The lines of --help for --all and --addresses; `verb` says what the program
// does to each device ("check").
std::string DeviceChoiceHelp(std::string_view verb);

// The lines of --help for --folder, which name the default folder as built.
std::string FolderOptionHelp();

}  // namespace snmpcfg::fleet
