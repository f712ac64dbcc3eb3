#include "startup/command_line_wipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "startup/switch_parser.h"

namespace snmpcfg {
namespace {

using namespace std::string_literals;

// argv[0] holds "/W" too: the program's own path is no switch.
const std::string kProgram = "/opt/Wtools/snmpcfg";
const std::string kNeighbour = "/I10.0.0.1";

struct WipeCase {
    const char* name;
    std::string argument;
    std::string shown;  // the argument's bytes afterwards
};

struct CaseName {
    std::string operator()(const testing::TestParamInfo<WipeCase>& param) const {
        return param.param.name;
    }
};

void PrintTo(const WipeCase& c, std::ostream* os) { *os << c.name; }

// The arguments laid out as the kernel lays them out: one block, each
// argument ended by a NUL, so that a wipe running past its argument shows.
class CommandLine {
public:
    explicit CommandLine(const std::vector<std::string>& arguments) {
        for (const std::string& a : arguments) block_ += a + '\0';
        for (std::size_t at = 0; at < block_.size(); at += std::strlen(&block_[at]) + 1) {
            argv_.push_back(&block_[at]);
        }
    }
    int argc() const { return static_cast<int>(argv_.size()); }
    char** argv() { return argv_.data(); }
    const std::string& Block() const { return block_; }

private:
    std::string block_;
    std::vector<char*> argv_;
};

class WipeTable : public testing::TestWithParam<WipeCase> {};

TEST_P(WipeTable, LeavesOnlyWhatIsNoCommunity) {
    const WipeCase& c = GetParam();
    CommandLine line({kProgram, c.argument, kNeighbour});
    WipeSecretArguments(line.argc(), line.argv());
    EXPECT_EQ(line.Block(), kProgram + '\0' + c.shown + '\0' + kNeighbour + '\0');

    // What the process list shows sets no community, and the address and
    // folder that it shows are those given, up to a community switch in them.
    StartupSwitches given, shown;
    ParseSwitches(given, {c.argument});
    ParseSwitches(shown, {std::string(line.argv()[1])});
    EXPECT_TRUE(given.InitialIp.starts_with(shown.InitialIp)) << shown.InitialIp;
    EXPECT_TRUE(given.SettingsFolder.starts_with(shown.SettingsFolder)) << shown.SettingsFolder;
    EXPECT_EQ(shown.ReadCommunity, "");
    EXPECT_EQ(shown.WriteCommunity, "");
}

INSTANTIATE_TEST_SUITE_P(
    ArgumentShapes, WipeTable,
    testing::Values(WipeCase{"WriteCommunity", "/Wsecret", "/W\0\0\0\0\0\0"s},
                    WipeCase{"ReadCommunity", "/Rpub", "/R\0\0\0"s},
                    WipeCase{"SwitchInsideArgument", "x/Wy z", "x/W\0\0\0"s},
                    WipeCase{"SwitchAlone", "/W", "/W"},
                    WipeCase{"AnyBytes", "/W\xe4\x01\t x", "/W\0\0\0\0\0"s},
                    WipeCase{"TextHoldsAnotherSwitch", "/Wa/Sb", "/W\0\0\0\0"s},
                    WipeCase{"FirstOccurrenceStarts", "/Wa/Wb", "/W\0\0\0\0"s},
                    WipeCase{"ReadTestedBeforeWriteTakesAll", "/W/Rx", "/W\0\0\0"s},
                    WipeCase{"TextBeforeTheCommunityTaken", "/Wab/Rcd", "/W\0\0\0\0\0\0"s},
                    WipeCase{"WriteTestedBeforeFolder", "/S/Wy", "/S/W\0"s},
                    // The parser takes these for the address; the text after
                    // the community switch goes all the same.
                    WipeCase{"AddressBeforeCommunity", "/I1.2.3.4/W5", "/I1.2.3.4/W\0"s},
                    WipeCase{"AddressInsideFolder", "/SD:/Inbox/Wx", "/SD:/Inbox/W\0"s},
                    WipeCase{"AddressAfterWrite", "/Wa/Ib", "/W\0\0\0\0"s},
                    WipeCase{"AddressAfterWriteLonger", "/Wtop/Isecret", "/W\0\0\0\0\0\0\0\0\0\0\0"s},
                    WipeCase{"AddressAfterRead", "/Rx/I1", "/R\0\0\0\0"s},
                    WipeCase{"FolderKept", "/S/tmp/c/", "/S/tmp/c/"},
                    WipeCase{"LowerCaseIsNoSwitch", "/wsecret", "/wsecret"},
                    WipeCase{"NoSwitch", "secret", "secret"}, WipeCase{"Empty", "", ""}),
    CaseName());

TEST(WipeSecretArguments, WipesEveryCommunityOfTheLine) {
    CommandLine line({kProgram, "/Rr1", "/I10.0.0.1", "/Ww1", "/S/tmp/", "/Ww2"});
    WipeSecretArguments(line.argc(), line.argv());
    EXPECT_EQ(line.Block(), kProgram + "\0/R\0\0\0/I10.0.0.1\0/W\0\0\0/S/tmp/\0/W\0\0\0"s);
}

}  // namespace
}  // namespace snmpcfg
