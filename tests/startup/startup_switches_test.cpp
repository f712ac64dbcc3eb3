/*
 * Checks how arguments become start values and how the community texts are then wiped from the
 * arguments' memory. A table drives ParseSwitches from empty fields, and a separate test starts
 * from filled ones to show that fields without a switch are left alone. The wipe test builds its
 * own argument memory, copies it, wipes it in place and parses the copies. That is the order a
 * caller needs too: after the wipe the communities can no longer be read from the arguments.
 */
#include "startup/startup_switches.h"

#include <gtest/gtest.h>

#include "startup/process_guard.h"

namespace snmpcfg {
namespace {

struct SwitchCase {
    const char* name;
    std::vector<std::string> arguments;
    // All four fields are compared, so a row also shows that a value did not land in a second
    // field.
    StartupSwitches expected;
};

// Names each instance after its case (a lambda here would shadow gtest's own parameter).
struct CaseName {
    std::string operator()(const testing::TestParamInfo<SwitchCase>& param) const { return param.param.name; }
};

// GoogleTest finds this by argument type and prints the row's name in place of the raw bytes of
// the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchTable : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTable, SetsFieldsFromArguments) {
    const SwitchCase& c = GetParam();
    // Fresh for each row, so the values come from this row's arguments alone.
    StartupSwitches switches;
    ParseSwitches(switches, c.arguments);
    EXPECT_EQ(switches.InitialIp, c.expected.InitialIp);
    EXPECT_EQ(switches.ReadCommunity, c.expected.ReadCommunity);
    EXPECT_EQ(switches.WriteCommunity, c.expected.WriteCommunity);
    EXPECT_EQ(switches.SettingsFolder, c.expected.SettingsFolder);
}

// Fields in the order InitialIp, ReadCommunity, WriteCommunity, SettingsFolder.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SwitchTable,
    testing::Values(
        SwitchCase{"None", {}, {"", "", "", ""}},
        SwitchCase{"Address", {"/I10.0.0.1"}, {"10.0.0.1", "", "", ""}},
        SwitchCase{"SwitchAloneGivesEmpty", {"/I"}, {"", "", "", ""}},
        SwitchCase{"ValueInNextArgumentIgnored", {"/I", "10.0.0.1"}, {"", "", "", ""}},
        SwitchCase{"LeadingBlankKept", {"/I 10.0.0.1"}, {" 10.0.0.1", "", "", ""}},
        SwitchCase{"BlanksOnlyKept", {"/I   "}, {"   ", "", "", ""}},
        SwitchCase{"SwitchInsideArgument", {"x/Iy"}, {"y", "", "", ""}},
        SwitchCase{"LowerCaseIgnored", {"/i10.0.0.1", "/r1", "/w2", "/s3"}, {"", "", "", ""}},
        SwitchCase{"FirstTestedSwitchTakesArgument", {"/I1.2.3.4/W5"}, {"1.2.3.4/W5", "", "", ""}},
        SwitchCase{"AddressSwitchInsideFolder", {"/SD:/Inbox/"}, {"nbox/", "", "", ""}},
        SwitchCase{"ReadBeforeWriteAndFolder", {"/W/Rx", "/S/Wy"}, {"", "x", "y", ""}},
        SwitchCase{"LastArgumentWins", {"/I10.0.0.1", "/I10.0.0.2"}, {"10.0.0.2", "", "", ""}},
        SwitchCase{"EmptyValueReplacesEarlier", {"/Wpublic", "/W"}, {"", "", "", ""}},
        SwitchCase{"FolderKeptAsGiven", {"/SD:/Dev", "/I10.1.1.5"}, {"10.1.1.5", "", "", "D:/Dev"}},
        SwitchCase{"FolderSwitchAlone", {"/S", "/I10.0.0.1"}, {"10.0.0.1", "", "", ""}},
        SwitchCase{"ReadCommunity", {"/Rxyz"}, {"", "xyz", "", ""}},
        SwitchCase{"AllFourAnyOrder", {"/S/tmp/c/", "/Wsecret", "/Rpub", "/I10.1.2.3"},
                   {"10.1.2.3", "pub", "secret", "/tmp/c/"}},
        SwitchCase{"NoSwitchIgnored", {"10.0.0.1", "-I", "", "I/"}, {"", "", "", ""}},
        SwitchCase{"FirstOccurrenceStartsValue", {"/I/I2"}, {"/I2", "", "", ""}},
        SwitchCase{"BytesKept", {"/W\xe4\x01\t x"}, {"", "", "\xe4\x01\t x", ""}}),
    CaseName());

TEST(ParseSwitches, LeavesFieldsWithoutSwitchAsTheyWere) {
    // Four different letters, so that a field that was cleared or mixed up with another would be
    // noticed.
    StartupSwitches switches{"a", "b", "c", "d"};
    ParseSwitches(switches, {"/Rnew"});
    EXPECT_EQ(switches.InitialIp, "a");
    EXPECT_EQ(switches.ReadCommunity, "new");
    EXPECT_EQ(switches.WriteCommunity, "c");
    EXPECT_EQ(switches.SettingsFolder, "d");
}

// The arguments' memory after the wipe: each community text is gone, byte
// for byte, and every other argument and switch letter stays; the parse of
// the arguments as they were gives the communities.
TEST(WipeSecretArguments, LeavesOnlyTheSwitchLettersOfTheCommunities) {
    struct Case {
        std::string argument;
        // The text up to the first NUL, which is what a reader of argv sees after the wipe.
        std::string after;
    };
    // In "x/Rread /S" the community runs to the end of the argument, blank and "/S" included,
    // because "/R" is looked for before "/S". All seven characters of "read /S" must go.
    const std::vector<Case> cases = {
        {"/Wwrite", "/W"},
        {"x/Rread /S", "x/R"},
        {"/I10.0.0.1", "/I10.0.0.1"},            // the address is no secret
        {"/I1/Wnot-a-community", "/I1/Wnot-a-community"},  // "/I" comes first and takes it all
        {"/S/tmp/", "/S/tmp/"},
        {"plain", "plain"},
        {"/W", "/W"},
    };
    // The program's name takes index 0, as in a real argv, so case i is found at memory[i + 1].
    std::vector<std::string> memory = {"snmpcfg"};
    for (const Case& c : cases) memory.push_back(c.argument);
    std::vector<char*> argv;
    // The pointers are taken only once memory is complete: a later push_back could move the
    // strings and leave them dangling.
    for (std::string& argument : memory) argv.push_back(argument.data());
    // Copied before the wipe, which writes into the strings of memory itself. The program's name
    // is skipped, as ParseSwitches gets only the arguments after it.
    const std::vector<std::string> copies(memory.begin() + 1, memory.end());

    WipeSecretArguments(static_cast<int>(argv.size()), argv.data());

    StartupSwitches parsed;
    ParseSwitches(parsed, copies);
    EXPECT_EQ(parsed.WriteCommunity, "");  // the last "/W" is empty
    EXPECT_EQ(parsed.ReadCommunity, "read /S");
    EXPECT_EQ(std::string(argv[0]), "snmpcfg");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& wiped = memory[i + 1];
        EXPECT_EQ(std::string(wiped.c_str()), cases[i].after) << cases[i].argument;
        EXPECT_EQ(wiped.size(), cases[i].argument.size());
        // Looks past the first NUL for leftovers. For "/Wwrite" the search starts at index 2, and
        // the five bytes from there to the end must all be zero. An argument that stays whole has
        // nothing after its text, so the search finds nothing.
        EXPECT_EQ(wiped.find_first_not_of('\0', cases[i].after.size()), std::string::npos) << cases[i].argument;
    }
}

}  // namespace
}  // namespace snmpcfg
