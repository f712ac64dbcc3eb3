#include "set/set_options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "fleet/address_file.h"
#include "fleet/agent_plan.h"
#include "settings/record/settings_text.h"

namespace snmpcfg::set {

namespace {

constexpr int kPortOption = 1000;  // long options without a short form
constexpr int kUserOption = 1001;
constexpr int kAuthOption = 1002;
constexpr int kPrivOption = 1003;
constexpr int kEngineOption = 1004;
constexpr int kContextOption = 1005;
constexpr int kCreateOption = 1006;
constexpr int kVerifyOption = 1007;
constexpr int kCandidatesOption = 1008;
constexpr int kReplaceWorkingOption = 1009;
constexpr int kSecretOption = 1100;  // + the secret's number

// The word that the command line takes for each code of a choice. Each
// switch names every choice of the schema, so that a choice added there
// without its word here does not compile (-Wswitch).
constexpr std::string_view WordOf(SnmpVersion version) {
    switch (version) {
        case SnmpVersion::V1: return "v1";
        case SnmpVersion::V2c: return "v2c";
        case SnmpVersion::V3: return "v3";
    }
    return {};
}
constexpr std::string_view WordOf(AuthProtocol auth) {
    switch (auth) {
        case AuthProtocol::None: return "none";
        case AuthProtocol::HmacMd5: return "md5";
        case AuthProtocol::HmacSha: return "sha";
    }
    return {};
}
constexpr std::string_view WordOf(PrivProtocol priv) {
    switch (priv) {
        case PrivProtocol::None: return "none";
        case PrivProtocol::CbcDes: return "des";
        case PrivProtocol::CbcIdea: return "idea";
    }
    return {};
}

template <typename Code>
struct Word {
    std::string_view word;
    Code code;
};

// The words of every choice of a schema table, in its order.
template <typename Code, std::size_t N>
constexpr std::array<Word<Code>, N> WordsOf(const std::array<Choice<Code>, N>& choices) {
    std::array<Word<Code>, N> words{};
    for (std::size_t i = 0; i < N; ++i) words[i] = {WordOf(choices[i].code), choices[i].code};
    return words;
}
constexpr auto kVersionWords = WordsOf(kVersionChoices);
constexpr auto kAuthWords = WordsOf(kAuthProtocolChoices);
constexpr auto kPrivWords = WordsOf(kPrivProtocolChoices);

std::vector<option> OptionTable() {
    std::vector<option> table = fleet::kDeviceOptions;
    table.insert(table.end(), {
                                  {"version", optional_argument, nullptr, 'V'},
                                  {"port", required_argument, nullptr, kPortOption},
                                  {"user", required_argument, nullptr, kUserOption},
                                  {"auth-protocol", required_argument, nullptr, kAuthOption},
                                  {"priv-protocol", required_argument, nullptr, kPrivOption},
                                  {"context-engine-id", required_argument, nullptr, kEngineOption},
                                  {"context-name", required_argument, nullptr, kContextOption},
                                  {"create", no_argument, nullptr, kCreateOption},
                                  {"dry-run", no_argument, nullptr, 'n'},
                                  {"verify", no_argument, nullptr, kVerifyOption},
                                  {"candidates", required_argument, nullptr, kCandidatesOption},
                                  {"replace-working", no_argument, nullptr, kReplaceWorkingOption},
                                  {"help", no_argument, nullptr, 'h'},
                              });
    for (std::size_t i = 0; i < kSecretCount; ++i) {
        const std::string_view name = kSecrets[i].option.substr(2);
        table.push_back(
            {name.data(), required_argument, nullptr, kSecretOption + static_cast<int>(i)});
    }
    return table;
}

template <typename Code, std::size_t N>
std::optional<std::string> Choose(std::optional<Code>& field,
                                  const std::array<Word<Code>, N>& words, std::string_view option,
                                  const char* value) {
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        if (words[i].word == value) {
            field = words[i].code;
            return std::nullopt;
        }
        if (i > 0) list += i + 1 == N ? " or " : ", ";
        list += words[i].word;
    }
    return std::string(option) + " takes " + list + ", not \"" + value + "\"";
}

// "--version v3" as "--version=v3": --version alone shows the program's version.
std::vector<std::string> JoinVersionValue(const std::vector<std::string>& arguments) {
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--") {
            joined.insert(joined.end(), arguments.begin() + static_cast<long>(i), arguments.end());
            break;
        }
        const bool valueFollows = i + 1 < arguments.size() && arguments[i] == "--version" &&
                                  arguments[i + 1].size() <= 3 && arguments[i + 1][0] == 'v';
        if (!valueFollows) {
            joined.push_back(arguments[i]);
            continue;
        }
        joined.push_back("--version=" + arguments[++i]);
    }
    return joined;
}

// A text taken as given, unless the file would not give it back as it is.
std::optional<std::string> Kept(std::optional<std::string>& field, std::string_view option,
                                const char* value) {
    if (auto unkept = UnkeptValue(value)) return std::string(option) + " is refused: " + *unkept;
    field = value;
    return std::nullopt;
}

std::optional<std::string> ApplyChange(int option, const char* value, ParsedSetCommand& parsed) {
    Changes& c = parsed.options.changes;
    switch (option) {
        case 'V':
            if (value == nullptr) {
                parsed.action = ParsedSetCommand::Action::Version;
                return std::nullopt;
            }
            return Choose(c.version, kVersionWords, "--version", value);
        case kPortOption: {
            // The file takes any port; the dialog's box only 1 to 255.
            const std::optional<int> port = fleet::NumberIn(std::string_view(value), 1, 65535);
            if (!port)
                return std::string("--port takes a number from 1 to 65535, not \"") + value + "\"";
            c.port = std::to_string(*port);
            return std::nullopt;
        }
        case kUserOption: return Kept(c.user, "--user", value);
        case kAuthOption: return Choose(c.authProtocol, kAuthWords, "--auth-protocol", value);
        case kPrivOption: return Choose(c.privProtocol, kPrivWords, "--priv-protocol", value);
        case kEngineOption: {
            const auto bytes = fleet::ContextEngineIdBytes(value);
            if (const auto* bad = std::get_if<fleet::Unusable>(&bytes))
                return "--context-engine-id: " + bad->reason;
            c.contextEngineId = value;
            return std::nullopt;
        }
        case kContextOption: return Kept(c.contextName, "--context-name", value);
    }
    return "unknown option";
}

std::optional<std::string> Apply(int option, const char* value, ParsedSetCommand& parsed) {
    bool known = true;
    SetOptions& o = parsed.options;
    std::optional<std::string> error = fleet::ApplyDeviceOption(option, value, o.devices, known);
    if (known) return error;
    if (option >= kSecretOption && option < kSecretOption + static_cast<int>(kSecretCount)) {
        const auto secret = static_cast<Secret>(option - kSecretOption);
        if (std::string_view(value).empty())
            return std::string(KindOf(secret).option) + " needs a file, or - for standard input";
        o.secretSources.push_back({secret, value});
        return std::nullopt;
    }
    switch (option) {
        case kCreateOption: o.create = true; return std::nullopt;
        case 'n': o.dryRun = true; return std::nullopt;
        case kVerifyOption: o.verify = true; return std::nullopt;
        case kCandidatesOption:
            if (!o.candidatesFile.empty()) return "--candidates is given twice";
            if (std::string_view(value).empty()) return "--candidates needs a file";
            o.candidatesFile = value;
            return std::nullopt;
        case kReplaceWorkingOption: o.replaceWorking = true; return std::nullopt;
        case 'h': parsed.action = ParsedSetCommand::Action::Help; return std::nullopt;
        default: return ApplyChange(option, value, parsed);
    }
}

ParsedSetCommand Usage(std::string error) {
    ParsedSetCommand parsed;
    parsed.action = ParsedSetCommand::Action::UsageError;
    parsed.error = std::move(error);
    return parsed;
}

std::optional<std::string> SecretSourceError(const std::vector<SecretSource>& sources) {
    std::array<bool, kSecretCount> seen{};
    for (const SecretSource& source : sources) {
        bool& twice = seen[static_cast<std::size_t>(source.secret)];
        if (twice) return std::string(KindOf(source.secret).option) + " is given twice";
        twice = true;
    }
    return std::nullopt;
}

// Both would read standard input, and neither could tell where the other ends.
bool ListAndSecretFromInput(const SetOptions& options) {
    return !options.devices.addressFile.empty() &&
           fleet::ReadsStandardInput(options.devices.addressFile) &&
           std::any_of(
               options.secretSources.begin(), options.secretSources.end(),
               [](const SecretSource& source) { return fleet::ReadsStandardInput(source.from); });
}

}  // namespace

ParsedSetCommand ParseSetCommand(const std::vector<std::string>& arguments) {
    ParsedSetCommand parsed;
    const auto apply = [&](int option, const char* value) { return Apply(option, value, parsed); };
    const std::string shortOptions = std::string(fleet::kDeviceShortOptions) + "nhV";
    if (auto error = fleet::ScanOptions(JoinVersionValue(arguments), OptionTable(), shortOptions,
                                        apply, parsed.options.devices.addresses))
        return Usage(*error);
    if (parsed.action != ParsedSetCommand::Action::Run) return parsed;
    if (auto error = fleet::DeviceChoiceError(parsed.options.devices)) return Usage(*error);
    if (auto error = SecretSourceError(parsed.options.secretSources)) return Usage(*error);
    if (ListAndSecretFromInput(parsed.options))
        return Usage("standard input cannot give both the addresses and a secret");
    const SetOptions& o = parsed.options;
    if (o.replaceWorking && o.candidatesFile.empty())
        return Usage("--replace-working needs --candidates");
    if (o.changes.Empty() && o.secretSources.empty() && o.candidatesFile.empty())
        return Usage("no change given");
    return parsed;
}

std::string SetUsage() {
    return "Usage: snmpcfg-set [OPTION]... CHANGE... ADDRESS...\n"
           "       snmpcfg-set [OPTION]... CHANGE... --all\n"
           "       snmpcfg-set [OPTION]... CHANGE... --addresses=FILE\n"
           "       snmpcfg-set [OPTION]... --candidates=FILE [CHANGE]... ADDRESS...|--all\n"
           "Changes the SNMP settings saved in FOLDER/ADDRESS.cfg for each device, under the\n"
           "rules of the settings dialog, and tells for each device, in the order given,\n"
           "whether it was changed.\n"
           "\n"
           "Changes:\n"
           "      --version=v1|v2c|v3       SNMP version\n"
           "      --port=N                  agent port, 1 to 65535\n"
           "      --user=NAME               SNMPv3 security name\n"
           "      --auth-protocol=none|md5|sha\n"
           "      --priv-protocol=none|des|idea\n"
           "      --context-engine-id=HEX   SNMPv3 context engine ID\n"
           "      --context-name=NAME       SNMPv3 context name\n"
           "      --read-community=FILE     the secrets: the first line of FILE, or of\n"
           "      --write-community=FILE    standard input for \"-\", typed without echo\n"
           "      --auth-password=FILE      when standard input is a terminal; never\n"
           "      --priv-password=FILE      the secret itself\n"
           "\n"
           "Options:\n" +
           fleet::DeviceChoiceHelp("change") + fleet::FolderOptionHelp() +
           "      --create           give a device without a file one, from the dialog's\n"
           "                         defaults and the changes\n"
           "  -n, --dry-run          show what would change, and write nothing\n"
           "      --verify           ask each agent with the new settings first, and save\n"
           "                         only the devices that answer\n"
           "      --candidates=FILE  for each device whose agent does not answer its saved\n"
           "                         settings, try the candidates of FILE in turn, one at a\n"
           "                         time, and save the first that its agent answers\n"
           "      --replace-working  with --candidates, try them also on devices that answer\n"
           "                         their saved settings\n" +
           fleet::AgentOptionsHelp() +
           "\n"
           "Exit status: 0 when every device was changed or already held the values, 1 when\n"
           "any was not, 2 for a usage error.\n";
}

Changes ChangesGiven(const SetOptions& options) {
    Changes given = options.changes;
    for (const SecretSource& source : options.secretSources)
        given.secrets[static_cast<std::size_t>(source.secret)].emplace();
    return given;
}

}  // namespace snmpcfg::set
