/*
 * Turns command-line words into DeviceOptions and usage errors. ScanOptions runs getopt_long over
 * a program's table and passes each option to a callback, which can hand it to ApplyDeviceOption;
 * the remaining words come back as operands. DeviceChoiceError makes sense only once the operands
 * are in DeviceOptions::addresses. Errors are returned as text, with nothing printed, and the help
 * texts take their defaults from the same constants as the options.
 */
#include "fleet/device_options.h"

#include <getopt.h>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "settings/record/settings_folder.h"

namespace snmpcfg::fleet {

namespace {

// Far beyond any sensible run, and within what one process can hold open.
constexpr int kMostJobs = 10000;
constexpr int kMostRetries = 100;
constexpr double kShortestTimeout = 0.001;
constexpr double kLongestTimeout = 3600;

// to_chars writes the shortest text that reads back as the same number, whatever the locale:
// 3600.0 gives "3600" and 0.001 gives "0.001". Either fits well within 32 characters.
template <typename Number>
std::string NumberText(Number number) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return {text, end};
}

// Sets `field` from an option's value; otherwise the usage error, which names
// the bounds that the check itself uses.
template <typename Number>
std::optional<std::string> SetNumber(Number& field, const char* value, Number lowest,
                                     Number highest, std::string_view option,
                                     std::string_view kind) {
    const std::optional<Number> number = NumberIn(value, lowest, highest);
    if (!number) {
        return std::string(option) + " takes " + std::string(kind) + " from " + NumberText(lowest) +
               " to " + NumberText(highest) + ", not \"" + value + "\"";
    }
    // Reached only with a number in range, so a refused value leaves the field as it was. For
    // example, --jobs=0 returns: --jobs takes a number from 1 to 10000, not "0".
    field = *number;
    return std::nullopt;
}

}  // namespace

// The capitals 'A' and 'J' only tell --addresses and --json from --all and --jobs in the switch;
// they are not in kDeviceShortOptions, so there is no -A or -J. ScanOptions adds the terminating
// entry.
const std::vector<option> kDeviceOptions = {
    {"all", no_argument, nullptr, 'a'},           {"addresses", required_argument, nullptr, 'A'},
    {"folder", required_argument, nullptr, 'f'},  {"timeout", required_argument, nullptr, 't'},
    {"retries", required_argument, nullptr, 'r'}, {"jobs", required_argument, nullptr, 'j'},
    {"json", no_argument, nullptr, 'J'},
};

std::optional<std::string> ApplyDeviceOption(int option, const char* value, DeviceOptions& o,
                                             bool& known) {
    known = true;
    switch (option) {
        case 'a': o.all = true; break;
        case 'J': o.json = true; break;
        case 'A':
            // Two lists would leave the operator to guess which one was run.
            if (!o.addressFile.empty()) return "--addresses is given twice";
            o.addressFile = value;
            // "--addresses=" arrives as an empty text. It has to be refused, because an empty
            // addressFile means elsewhere that the option was not given.
            if (o.addressFile.empty()) return "--addresses needs a file, or - for standard input";
            break;
        case 'f':
            // A later --folder replaces an earlier one. "conf" is kept as "conf/".
            o.folder = value;
            if (o.folder.empty()) return "--folder needs a folder";
            // The folder is put in front of the file names as a folder.
            if (o.folder.back() != '/') o.folder += '/';
            break;
        case 't':
            return SetNumber(o.timeoutSeconds, value, kShortestTimeout, kLongestTimeout,
                             "--timeout", "seconds");
        case 'r': return SetNumber(o.retries, value, 0, kMostRetries, "--retries", "a number");
        case 'j': return SetNumber(o.jobs, value, 1, kMostJobs, "--jobs", "a number");
        // No error goes with this, so a caller must look at `known` before it takes the option as
        // handled.
        default: known = false;
    }
    return std::nullopt;
}

// The first three checks rule out each pair of sources, and the last one rules out having none, so
// exactly one source is left when nothing is returned.
std::optional<std::string> DeviceChoiceError(const DeviceOptions& options) {
    const bool fromFile = !options.addressFile.empty();
    if (options.all && fromFile) return "--all and --addresses cannot be combined";
    if (options.all && !options.addresses.empty()) return "--all takes no addresses";
    if (fromFile && !options.addresses.empty())
        return "--addresses takes no addresses on the command line";
    if (!options.all && !fromFile && options.addresses.empty())
        return "no address given (or --all, or --addresses)";
    return std::nullopt;
}

std::optional<std::string> ScanOptions(const std::vector<std::string>& arguments,
                                       const std::vector<option>& table,
                                       std::string_view shortOptions, const OptionSink& apply,
                                       std::vector<std::string>& operands) {
    // getopt_long skips the first word as the program's name, so a placeholder stands there. It
    // also wants writable char pointers and may reorder them, hence the copies. `words` must be
    // complete before the pointers are taken, since growing it could move the strings.
    std::vector<std::string> words{"program"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<option> terminated = table;
    terminated.push_back({nullptr, 0, nullptr, 0});
    // ":" first: a missing value is told apart from an unknown option.
    const std::string shorts = ":" + std::string(shortOptions);

    // With the GNU library, 0 rather than 1 also resets the place inside a group of short options,
    // where an earlier scan may have stopped at an error.
    optind = 0;  // a fresh scan, also when called again
    opterr = 0;  // the errors are told below, in one form
    const int argc = static_cast<int>(words.size());
    for (;;) {
        const int option =
            getopt_long(argc, argv.data(), shorts.c_str(), terminated.data(), nullptr);
        if (option == -1) break;
        if (option == ':') return std::string(argv[optind - 1]) + " needs a value";
        if (option == '?') {
            const std::string word = argv[optind - 1];
            // An unknown long option leaves optopt at 0, but --all=x, a value where none is taken,
            // sets it to 'a'. The test for "--" makes sure that the whole word is shown then, not
            // "-a".
            const bool shortOption = optopt != 0 && word.rfind("--", 0) != 0;
            return "unknown option \"" +
                   (shortOption ? std::string("-") + static_cast<char>(optopt) : word) + "\"";
        }
        // The first error ends the scan. Options before it have already been applied, and
        // `operands` is still untouched.
        if (auto error = apply(option, optarg)) return error;
    }
    // GNU getopt_long normally moves the other words behind the options, so "a --json b" leaves a
    // and b here, in that order.
    for (int i = optind; i < argc; ++i) operands.emplace_back(argv[i]);
    return std::nullopt;
}

std::string AgentOptionsHelp() {
    // Generic, because the timeout is a double and the other defaults are ints.
    const auto byDefault = [](auto number) { return " (default " + NumberText(number) + ")\n"; };
    std::string help = "  -t, --timeout=SECONDS  time to wait for each answer";
    help += byDefault(kDefaultTimeoutSeconds);
    help += "  -r, --retries=N        requests sent again after a timeout";
    help += byDefault(kDefaultRetries);
    help += "  -j, --jobs=N           requests in flight at once";
    help += byDefault(kDefaultJobs);
    // --help and --version are described here but are not in kDeviceOptions, so a program must put
    // them in its own table.
    help +=
        "      --json             one JSON object per device per line\n"
        "  -h, --help             show this help and exit\n"
        "  -V, --version          show the version and exit\n";
    return help;
}

std::string DeviceChoiceHelp(std::string_view verb) {
    const std::string what(verb);
    return "  -a, --all              " + what + " every *.cfg file in the folder\n" +
           "      --addresses=FILE   " + what + " the devices in FILE, one address a line,\n" +
           "                         # for a comment; - reads standard input\n";
}

// Explanations start after 25 characters here as in the other help texts, which keeps the columns
// in line when they are printed together.
std::string FolderOptionHelp() {
    return "  -f, --folder=DIR       folder of the settings files (default: the dialog's,\n"
           "                         " +
           DefaultSettingsFolderText() + ")\n";
}

}  // namespace snmpcfg::fleet
