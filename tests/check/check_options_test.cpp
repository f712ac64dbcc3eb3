/*
 * Checks how ParseCheckCommand turns a list of arguments into an action with options or an error
 * text, and that the help from CheckUsage agrees with it. The lists leave out the program's name.
 * Where a test goes on to read options, it first asserts the action Run, so that a rejected
 * command stops it with the parser's own error. HelpDefault ties the two functions together: it
 * cuts a default out of the help, which is then parsed as a given value.
 */
#include "check/check_options.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/record/settings_folder.h"

namespace snmpcfg::check {
namespace {

using Action = ParsedCommand::Action;

// Mixes the forms on purpose: values after "=" and as the next argument, a short option, and
// addresses on both sides of the options, which must keep their order.
TEST(ParseCheckCommand, OptionsInGnuForm) {
    const ParsedCommand parsed =
        ParseCheckCommand({"10.0.0.1", "--folder", "/etc/devices", "--timeout=0.5", "-r", "0",
                           "--jobs", "256", "--json", "10.0.0.2"});
    ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
    const fleet::DeviceOptions& o = parsed.options;
    EXPECT_EQ(o.addresses, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    // The parser adds the closing slash, since file names are appended straight to the folder.
    EXPECT_EQ(o.folder, "/etc/devices/");
    EXPECT_DOUBLE_EQ(o.timeoutSeconds, 0.5);
    EXPECT_EQ(o.retries, 0);
    EXPECT_EQ(o.jobs, 256);
    EXPECT_TRUE(o.json);
    EXPECT_FALSE(o.all);
}

TEST(ParseCheckCommand, AnAddressFileNamesTheDevicesAlone) {
    // A lone "-" must pass as the option's value and not be taken for an unknown option.
    for (const char* file : {"/etc/devices.txt", "-"}) {
        const ParsedCommand parsed = ParseCheckCommand({"--addresses", file, "--json"});
        ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
        EXPECT_EQ(parsed.options.addressFile, file);
        EXPECT_TRUE(parsed.options.addresses.empty());
    }
}

TEST(ParseCheckCommand, Defaults) {
    const ParsedCommand parsed = ParseCheckCommand({"--all"});
    ASSERT_EQ(parsed.action, Action::Run);
    EXPECT_TRUE(parsed.options.all);
    // Without --folder the text stays empty; no slash is added and no default is filled in here.
    EXPECT_EQ(parsed.options.folder, "");
    EXPECT_DOUBLE_EQ(parsed.options.timeoutSeconds, 2);
    EXPECT_EQ(parsed.options.retries, 1);
    EXPECT_EQ(parsed.options.jobs, 64);
    EXPECT_FALSE(parsed.options.json);
}

// The value that --help gives as the default of an option: what follows
// "(default " on the option's line.
std::string HelpDefault(const std::string& option) {
    const std::string help = CheckUsage();
    const std::size_t line = help.find(option);
    if (line == std::string::npos) return "";
    const std::size_t from = help.find("(default ", line);
    // A default found beyond the line's end belongs to another option. On a last line without a
    // newline, find gives npos, which no position exceeds, so the default still counts.
    if (from == std::string::npos || from > help.find('\n', line)) return "";
    const std::size_t start = from + std::string("(default ").size();
    // From "(default 64)" this leaves "64".
    return help.substr(start, help.find(')', start) - start);
}

TEST(CheckUsage, NamesTheDefaultsThatARunWithoutTheOptionGets) {
    const fleet::DeviceOptions plain = ParseCheckCommand({"--all"}).options;
    struct Case {
        const char* option;
        // Lambdas without captures convert to this plain function pointer; each compares just the
        // one field that its option sets.
        bool (*same)(const fleet::DeviceOptions&, const fleet::DeviceOptions&);
    };
    const Case cases[] = {
        {"--timeout",
         [](const fleet::DeviceOptions& a, const fleet::DeviceOptions& b) {
             return a.timeoutSeconds == b.timeoutSeconds;
         }},
        {"--retries", [](const fleet::DeviceOptions& a,
                         const fleet::DeviceOptions& b) { return a.retries == b.retries; }},
        {"--jobs", [](const fleet::DeviceOptions& a,
                      const fleet::DeviceOptions& b) { return a.jobs == b.jobs; }},
    };
    for (const Case& c : cases) {
        const std::string value = HelpDefault(c.option);
        ASSERT_FALSE(value.empty()) << c.option;
        // Feeds the printed default back in: if the help says 64, "--jobs=64" must give the same
        // jobs as no option. A default changed in only one of the two places fails here.
        const ParsedCommand given =
            ParseCheckCommand({"--all", std::string(c.option) + "=" + value});
        ASSERT_EQ(given.action, Action::Run) << given.error;
        EXPECT_TRUE(c.same(given.options, plain)) << c.option << " default " << value;
    }
    // The folder cannot make that round trip, because its option stays empty when not given, so
    // only its presence in the help is checked.
    EXPECT_NE(CheckUsage().find(std::string(kDefaultSettingsFolder)), std::string::npos);
}

TEST(ParseCheckCommand, AfterDoubleDashEverythingIsAnAddress) {
    const ParsedCommand parsed = ParseCheckCommand({"--", "--json"});
    ASSERT_EQ(parsed.action, Action::Run);
    EXPECT_EQ(parsed.options.addresses, std::vector<std::string>{"--json"});
    // The same word before the double dash would have switched JSON on.
    EXPECT_FALSE(parsed.options.json);
}

TEST(ParseCheckCommand, HelpAndVersionWinOverMissingAddresses) {
    EXPECT_EQ(ParseCheckCommand({"--help"}).action, Action::Help);
    // The missing address, an error in a plain run, must not hide the help, even with other
    // options after it.
    EXPECT_EQ(ParseCheckCommand({"-h", "--jobs", "3"}).action, Action::Help);
    EXPECT_EQ(ParseCheckCommand({"--version"}).action, Action::Version);
}

TEST(ParseCheckCommand, UsageErrors) {
    // Each row pairs arguments with the exact message. The jobs values 0 and 10001 lie just
    // outside the range 1 to 10000. "2s" starts with a valid number, so the whole text has to be
    // read. "nan" compares false with both limits, so a test for too small or too large alone
    // would let it through.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "no address given (or --all, or --addresses)"},
        {{"--all", "10.0.0.1"}, "--all takes no addresses"},
        {{"--addresses=list", "10.0.0.1"}, "--addresses takes no addresses on the command line"},
        {{"--all", "--addresses=list"}, "--all and --addresses cannot be combined"},
        {{"--addresses=a", "--addresses=b"}, "--addresses is given twice"},
        {{"--addresses="}, "--addresses needs a file, or - for standard input"},
        {{"--addresses"}, "--addresses needs a value"},
        {{"--bogus", "10.0.0.1"}, "unknown option \"--bogus\""},
        {{"-x", "10.0.0.1"}, "unknown option \"-x\""},
        {{"10.0.0.1", "--jobs"}, "--jobs needs a value"},
        {{"--jobs=0", "10.0.0.1"}, "--jobs takes a number from 1 to 10000, not \"0\""},
        {{"--jobs=10001", "10.0.0.1"}, "--jobs takes a number from 1 to 10000, not \"10001\""},
        {{"--retries=-1", "10.0.0.1"}, "--retries takes a number from 0 to 100, not \"-1\""},
        {{"--timeout=0", "10.0.0.1"}, "--timeout takes seconds from 0.001 to 3600, not \"0\""},
        {{"--timeout=2s", "10.0.0.1"}, "--timeout takes seconds from 0.001 to 3600, not \"2s\""},
        {{"--timeout=nan", "10.0.0.1"}, "--timeout takes seconds from 0.001 to 3600, not \"nan\""},
        {{"--folder=", "10.0.0.1"}, "--folder needs a folder"},
    };
    for (const auto& [arguments, error] : cases) {
        // Names the row in a failure, as the checks below are the same for all.
        SCOPED_TRACE(error);
        const ParsedCommand parsed = ParseCheckCommand(arguments);
        EXPECT_EQ(parsed.action, Action::UsageError);
        EXPECT_EQ(parsed.error, error);
    }
}

}  // namespace
}  // namespace snmpcfg::check
