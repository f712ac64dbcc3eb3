// The command line of snmpcfg-set: what it takes, and the usage errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "set/set_options.h"

namespace snmpcfg::set {
namespace {

using Action = ParsedSetCommand::Action;

// The error is the whole message and is compared exactly, so a change of wording in the parser has
// to be repeated here.
struct UsageCase {
    std::vector<std::string> arguments;
    std::string error;
};

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, IsRefusedWithItsReason) {
    const ParsedSetCommand parsed = ParseSetCommand(GetParam().arguments);
    EXPECT_EQ(parsed.action, Action::UsageError);
    EXPECT_EQ(parsed.error, GetParam().error);
}

// No name function is given, so the cases are known by their position, starting at 0, and
// inserting one renumbers those after it. The port cases sit just outside the range, at 0 and
// 65536. In the standard input case the password comes from a file, so the clash is between the
// addresses and the read community. "--read-community=" and a bare "--read-community" get
// different messages: the first has an empty value, the second none.
INSTANTIATE_TEST_SUITE_P(
    Cases, Usage,
    ::testing::Values(
        UsageCase{{"10.0.0.1"}, "no change given"},
        UsageCase{{"--port=161"}, "no address given (or --all, or --addresses)"},
        UsageCase{{"--addresses=-", "--port=161", "--auth-password=/run/a", "--read-community=-"},
                  "standard input cannot give both the addresses and a secret"},
        UsageCase{{"--port=161", "--all", "10.0.0.1"}, "--all takes no addresses"},
        UsageCase{{"--port=0", "10.0.0.1"}, "--port takes a number from 1 to 65535, not \"0\""},
        UsageCase{{"--port=65536", "10.0.0.1"},
                  "--port takes a number from 1 to 65535, not \"65536\""},
        UsageCase{{"--version=v4", "10.0.0.1"}, "--version takes v1, v2c or v3, not \"v4\""},
        UsageCase{{"--auth-protocol=sha1", "10.0.0.1"},
                  "--auth-protocol takes none, md5 or sha, not \"sha1\""},
        UsageCase{{"--priv-protocol=aes", "10.0.0.1"},
                  "--priv-protocol takes none, des or idea, not \"aes\""},
        UsageCase{{"--context-engine-id=xyz", "10.0.0.1"},
                  "--context-engine-id: ContextEngineID \"xyz\" is not hexadecimal"},
        UsageCase{{"--auth-password=a", "--auth-password=b", "10.0.0.1"},
                  "--auth-password is given twice"},
        UsageCase{{"--read-community=", "10.0.0.1"},
                  "--read-community needs a file, or - for standard input"},
        UsageCase{{"--read-community"}, "--read-community needs a value"},
        UsageCase{{"--community=x", "10.0.0.1"}, "unknown option \"--community=x\""},
        UsageCase{{"--jobs=0", "--port=1", "10.0.0.1"},
                  "--jobs takes a number from 1 to 10000, not \"0\""}));

// The arguments mix "--name value", "--name=value" and short options, so both ways of giving a
// value are covered in one command.
TEST(Command, TakesEveryChangeAndOption) {
    const ParsedSetCommand parsed = ParseSetCommand({"--version",
                                                     "v3",
                                                     "--port",
                                                     "1161",
                                                     "--user",
                                                     "ops",
                                                     "--auth-protocol=sha",
                                                     "--priv-protocol=des",
                                                     "--context-engine-id=0x8000",
                                                     "--context-name=",
                                                     "--auth-password=-",
                                                     "--priv-password",
                                                     "/run/priv",
                                                     "--create",
                                                     "-n",
                                                     "--verify",
                                                     "--json",
                                                     "-f",
                                                     "/data",
                                                     "-t",
                                                     "0.5",
                                                     "-r",
                                                     "3",
                                                     "-j",
                                                     "8",
                                                     "10.0.0.1",
                                                     "10.0.0.2"});
    ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
    const SetOptions& o = parsed.options;
    // Comparing an optional with a plain value is false when the optional is empty, so these lines
    // also show that each change was given.
    EXPECT_EQ(o.changes.version, SnmpVersion::V3);
    EXPECT_EQ(o.changes.port, "1161");
    EXPECT_EQ(o.changes.user, "ops");
    EXPECT_EQ(o.changes.authProtocol, AuthProtocol::HmacSha);
    EXPECT_EQ(o.changes.privProtocol, PrivProtocol::CbcDes);
    // The engine ID is kept as typed, with its 0x.
    EXPECT_EQ(o.changes.contextEngineId, "0x8000");
    // An empty context name is a change in its own right, unlike one that is not given, which
    // would leave the optional empty. "--read-community=" is refused instead, since its value says
    // where to read from.
    EXPECT_EQ(o.changes.contextName, "");
    // The parser records where each secret comes from, not the secret itself, in the order of the
    // command line. The count is asserted because the lines below index into the list.
    ASSERT_EQ(o.secretSources.size(), 2u);
    EXPECT_EQ(o.secretSources[0].secret, Secret::AuthPassword);
    EXPECT_EQ(o.secretSources[0].from, "-");
    EXPECT_EQ(o.secretSources[1].secret, Secret::PrivPassword);
    EXPECT_EQ(o.secretSources[1].from, "/run/priv");
    EXPECT_TRUE(o.create && o.dryRun && o.verify && o.devices.json);
    // The folder was given as "/data"; the parser adds the closing slash, so a file name can be
    // appended directly.
    EXPECT_EQ(o.devices.folder, "/data/");
    // 0.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(o.devices.timeoutSeconds, 0.5);
    EXPECT_EQ(o.devices.retries, 3);
    EXPECT_EQ(o.devices.jobs, 8);
    EXPECT_EQ(o.devices.addresses, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
}

// "--version" has two meanings: followed by a value, as in the test above, it sets the SNMP
// version; alone it asks for the program's own.
TEST(Command, VersionAloneShowsTheProgramsVersion) {
    EXPECT_EQ(ParseSetCommand({"--version"}).action, Action::Version);
    EXPECT_EQ(ParseSetCommand({"-V"}).action, Action::Version);
    EXPECT_EQ(ParseSetCommand({"--help"}).action, Action::Help);
    // After "--" a "v3" is an address, not the version's value.
    const ParsedSetCommand parsed = ParseSetCommand({"--port=1", "--", "--version", "v3"});
    // "--" ends the options, so "--version" is also taken as an address here, although it would
    // otherwise be read as an option with the value "v3".
    EXPECT_EQ(parsed.options.devices.addresses, (std::vector<std::string>{"--version", "v3"}));
}

}  // namespace
}  // namespace snmpcfg::set
