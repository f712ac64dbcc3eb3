/*
 * Checks ParseSwitches through a table of command lines and one test with fields already filled.
 * Each row parses into empty start values and compares all four fields. Together the rows pin down
 * the rules: a switch may stand anywhere in an argument, its value is the rest of that argument
 * byte for byte, and a later argument replaces the value of an earlier one.
 */
#include "startup/switch_parser.h"

#include <gtest/gtest.h>

namespace snmpcfg {
namespace {

struct SwitchCase {
    const char* name;
    std::vector<std::string> arguments;
    // Written out in full for each row, empty fields included, so a value that strays into another
    // field fails the row.
    StartupSwitches expected;
};

// Names each instance after its case (a lambda here would shadow gtest's own parameter).
struct CaseName {
    std::string operator()(const testing::TestParamInfo<SwitchCase>& param) const {
        return param.param.name;
    }
};

// Without this GoogleTest would print the struct's bytes, which say little about the row that
// failed.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchTable : public testing::TestWithParam<SwitchCase> {};

// The switches are looked for in the order "/I", "/R", "/W", "/S", and the first one found takes
// the argument. So "/W/Rx" sets the read community to "x" and leaves the write community empty,
// and "/SD:/Inbox/" gives the address "nbox/" and no folder.
TEST_P(SwitchTable, SetsFieldsFromArguments) {
    const SwitchCase& c = GetParam();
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
        SwitchCase{"AllFourAnyOrder",
                   {"/S/tmp/c/", "/Wsecret", "/Rpub", "/I10.1.2.3"},
                   {"10.1.2.3", "pub", "secret", "/tmp/c/"}},
        SwitchCase{"NoSwitchIgnored", {"10.0.0.1", "-I", "", "I/"}, {"", "", "", ""}},
        SwitchCase{"FirstOccurrenceStartsValue", {"/I/I2"}, {"/I2", "", "", ""}},
        SwitchCase{"BytesKept", {"/W\xe4\x01\t x"}, {"", "", "\xe4\x01\t x", ""}}),
    CaseName());

TEST(ParseSwitches, LeavesFieldsWithoutSwitchAsTheyWere) {
    // The fields start filled because a parser that reset them would pass unnoticed with empty
    // ones.
    StartupSwitches switches{"a", "b", "c", "d"};
    ParseSwitches(switches, {"/Rnew"});
    EXPECT_EQ(switches.InitialIp, "a");
    EXPECT_EQ(switches.ReadCommunity, "new");
    EXPECT_EQ(switches.WriteCommunity, "c");
    EXPECT_EQ(switches.SettingsFolder, "d");
}

}  // namespace
}  // namespace snmpcfg
