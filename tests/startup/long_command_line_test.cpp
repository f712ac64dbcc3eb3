// Command lines far longer than any a caller sends: thousands of arguments,
// and arguments of a mebibyte, all parsed into the dialog's start values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/switch_parser.h"

namespace snmpcfg {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

TEST(LongCommandLine, ThousandsOfArgumentsLastOfEachSwitchWins) {
    std::vector<std::string> arguments;
    // The last round decides the results: i is 4999, which is 19 * 256 + 135, so the address ends
    // in 19.135.
    for (int i = 0; i < 5000; ++i) {
        arguments.push_back("/I10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
        arguments.push_back("no switch " + std::to_string(i));
        arguments.push_back("/W" + std::to_string(i));
        arguments.push_back("");
        // Runs of 0 to 63 slashes, none followed by a letter, so they must not disturb the values
        // set so far.
        arguments.push_back(std::string(i % 64, '/'));
    }
    arguments.push_back("/S/tmp/cfg/");
    StartupSwitches switches;
    ParseSwitches(switches, arguments);
    EXPECT_EQ(switches.InitialIp, "10.0.19.135");
    EXPECT_EQ(switches.WriteCommunity, "4999");
    EXPECT_EQ(switches.SettingsFolder, "/tmp/cfg/");
    EXPECT_EQ(switches.ReadCommunity, "");
}

TEST(LongCommandLine, MebibyteArgumentsKeepTheirWholeValue) {
    const std::string filler(kMiB, 'v');
    struct Case {
        const char* name;
        std::string argument;
        // A pointer to member, so that each row can name the one field it checks.
        std::string StartupSwitches::*field;
        std::string value;
    };
    // In the fourth row "/S" stands before "/I", yet the address gets "x", because "/I" is looked
    // for first in the whole argument.
    const Case cases[] = {
        {"switch first", "/W" + filler, &StartupSwitches::WriteCommunity, filler},
        {"switch last", filler + "/I", &StartupSwitches::InitialIp, ""},
        {"switch in the middle", filler + "/R" + filler, &StartupSwitches::ReadCommunity, filler},
        {"earlier switch late", filler + "/S/I" + "x", &StartupSwitches::InitialIp, "x"},
        {"slashes only", std::string(kMiB, '/'), &StartupSwitches::InitialIp, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A start value other than empty tells a switch with an empty value, which clears its
        // field, from no switch, which leaves it.
        StartupSwitches switches{"untouched", "untouched", "untouched", "untouched"};
        ParseSwitches(switches, {c.argument});
        EXPECT_EQ(switches.*c.field, c.value);
    }
}

}  // namespace
}  // namespace snmpcfg
