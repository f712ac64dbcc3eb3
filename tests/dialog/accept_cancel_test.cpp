/*
 * Drives the settings form as a user would and checks what pressing OK or Cancel leaves behind.
 * Each form test fills the boxes, calls the click handler, and then looks at three places: the
 * fake host for messages and closes, the shared settings record, and the folder on disk. OK first
 * checks the address and the texts, then copies the boxes into the record, stamps it, writes the
 * file and closes. A refusal in the checks leaves record and folder untouched, while a failure
 * after the copy leaves the record changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/file_fixture.h"
#include "support/form_fixture.h"
#include "support/record_fields.h"
#include "support/temp_folder.h"
#include "text/byte_text.h"

namespace snmpcfg {
namespace {

namespace fs = std::filesystem;
using test::Fields;
using test::FormTest;
using test::ReadBytes;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct OctetCase {
    std::string address;
    std::optional<bool> valid;  // nullopt: the conversion raises
};

std::ostream& operator<<(std::ostream& out, const OctetCase& c) {
    return out << '"' << c.address << '"';
}

class FirstOctet : public ::testing::TestWithParam<OctetCase> {};

// There are three outcomes to tell apart: valid, invalid, and a ConvertError. The form answers the
// last two with different messages, so a conversion failure must not be folded into false.
TEST_P(FirstOctet, TestsOnlyTheFirstGroup) {
    const OctetCase c = GetParam();
    if (c.valid) {
        EXPECT_EQ(FirstOctetValid(c.address), *c.valid);
    } else {
        EXPECT_THROW(FirstOctetValid(c.address), ConvertError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstOctet,
    ::testing::Values(OctetCase{"10.0.0.1", true}, OctetCase{"1.1.1.1", true},
                      OctetCase{"223.1.1.1", true}, OctetCase{"1.999.999.999", true},
                      OctetCase{" 10.1.1.1", true}, OctetCase{"$A.1.1.1", true},
                      OctetCase{"224.1.1.1", false}, OctetCase{"0.1.1.1", false},
                      OctetCase{"-5.1.1.1", false}, OctetCase{"10", false}, OctetCase{"", false},
                      OctetCase{".1.2.3", false}, OctetCase{"   .1.1.1", false},
                      OctetCase{"abc.1.1.1", std::nullopt}, OctetCase{"10 .1.1.1", std::nullopt},
                      OctetCase{"1a.1.1.1", std::nullopt}));

// The form, filled from the command line, saving into a fresh folder.
class Accept : public FormTest {
protected:
    // The switches have to be set before FormCreate, which fills the form from them.
    void SetUp() override {
        switches.SettingsFolder = folder.string() + "/";
        switches.InitialIp = "10.0.0.1";
        form.FormCreate(form);
    }
    bool FolderIsEmpty() const { return fs::is_empty(folder); }

    // The folder below is a reference into this object, and members are initialised in the order
    // of their declaration, so this one must stay first.
    test::TempFolder temp;
    const fs::path& folder = temp.Path();
};

// The version is picked first because the SNMPv3 boxes are disabled under other versions. The
// security level is not set here: it follows from the two protocols, and authentication with
// privacy gives "2". The quotes, the equals sign and the inner blanks are there because they are
// easily lost in an INI file.
TEST_F(Accept, OkCopiesStampsWritesAndCloses) {
    form.RG_SNMPProtoclVersion.UserSelect(2);
    form.CB_UserName.UserEdit("admin");
    form.CB_AuthProtocol.UserPick(2);
    form.CB_PrivProtocol.UserPick(1);
    form.ED_AuthPassword.UserEdit("\"a pass\"", 0, 8);
    form.ED_PrivPassword.UserEdit("p=w", 0, 3);
    form.ED_ContextID.UserEdit("engine", 0, 6);
    form.ED_ContextName.UserEdit("c tx", 0, 4);

    form.BitBtn1Click(form);

    EXPECT_THAT(host.messages, IsEmpty());
    EXPECT_EQ(host.closes, 1);
    // The fixed clock's moment in the C locale, which the test runs in.
    const std::vector<std::string> expected = {
        "10.0.0.1", "161", "3",    "admin",  "\"a pass\"", "p=w",    "2",          "1",
        "engine",   "2",   "c tx", "public", "",           "5/2/03", "3:04:05 pm", "3"};
    EXPECT_EQ(Fields(settings), expected);

    const fs::path file = folder / "10.0.0.1.cfg";
    ASSERT_TRUE(fs::exists(file));
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the file begins with the section header.
    EXPECT_EQ(ReadBytes(file).rfind("[Program Information]", 0), 0u);
    // Reading into a fresh record shows that the file alone carries every field, not just the
    // record in memory.
    DeviceSettings reread;
    LoadDeviceSettings(reread, file.string());
    EXPECT_EQ(Fields(reread), expected);
}

struct CopyCase {
    int version;
    int auth, priv, level;
    std::string versionText, authText, privText, levelText;
};

std::ostream& operator<<(std::ostream& out, const CopyCase& c) {
    return out << "V " << c.version << ", A " << c.auth << ", P " << c.priv << ", level "
               << c.level;
}

// Accept already derives from a gtest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class CopiedIndexes : public Accept, public ::testing::WithParamInterface<CopyCase> {};

// SetItemIndex allows combinations that picking would not lead to, such as version position 1 with
// authentication and privacy. The level is then written as set and not worked out again from the
// protocols.
TEST_P(CopiedIndexes, AreWrittenAsStored) {
    const CopyCase c = GetParam();
    form.RG_SNMPProtoclVersion.SetItemIndex(c.version);
    form.CB_AuthProtocol.SetItemIndex(c.auth);
    form.CB_PrivProtocol.SetItemIndex(c.priv);
    form.CB_SecurityLevel.SetItemIndex(c.level);
    form.BitBtn1Click(form);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(settings.Version, c.versionText);
    EXPECT_EQ(settings.AuthProtocol, c.authText);
    EXPECT_EQ(settings.PrivProtocol, c.privText);
    EXPECT_EQ(settings.SecurityLevel, c.levelText);
}

// Only the version differs between position and stored code: position 2 is stored as "3". The
// other lists store their position unchanged, and -1, nothing selected, is written as "-1"
// throughout.
INSTANTIATE_TEST_SUITE_P(Cases, CopiedIndexes,
                         ::testing::Values(CopyCase{0, 0, 0, 0, "0", "0", "0", "0"},
                                           CopyCase{1, 1, 2, 2, "1", "1", "2", "2"},
                                           CopyCase{2, 2, 1, 1, "3", "2", "1", "1"},
                                           CopyCase{-1, -1, -1, -1, "-1", "-1", "-1", "-1"}));

// Going back to version position 0 disables the SNMPv3 boxes without clearing them, and OK still
// saves their texts and the level "2". Someone who switches the version for a while thus keeps
// what was typed.
TEST_F(Accept, DisabledBoxesAndAnEmptyPortAreWrittenAsTheyStand) {
    form.RG_SNMPProtoclVersion.UserSelect(2);
    form.CB_AuthProtocol.UserPick(1);
    form.CB_PrivProtocol.UserPick(1);
    form.ED_AuthPassword.UserEdit("authpw", 0, 6);
    form.ED_PrivPassword.UserEdit("privpw", 0, 6);
    form.CB_UserName.UserEdit("admin");
    form.RG_SNMPProtoclVersion.UserSelect(0);
    ASSERT_FALSE(form.ED_AuthPassword.Enabled());
    // An emptied port is saved as empty and not replaced by 161; the check on the file matches the
    // whole line, so nothing may follow the equals sign.
    form.ED_Port.UserEdit("", 0, 0);
    form.ED_RComm.UserEdit("p ub", 0, 4);

    form.BitBtn1Click(form);

    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(settings.AuthPassword, "authpw");
    EXPECT_EQ(settings.PrivPassword, "privpw");
    EXPECT_EQ(settings.SecurityName, "admin");
    EXPECT_EQ(settings.SecurityLevel, "2");
    EXPECT_EQ(settings.AgentPort, "");
    EXPECT_EQ(settings.GetCommStr, "p ub");
    EXPECT_THAT(ReadBytes(folder / "10.0.0.1.cfg"), ::testing::HasSubstr("\nAgentPort=\n"));
}

// A box whose text the file would not give back as it is, however the text
// came (typed, pasted, set by an assistive technology or the command line),
// is answered as a failed save, naming the box: nothing is copied or written.
struct UnkeptCase {
    std::string name;
    EditBox TConfigForm::*box;  // nullptr: the edit field of the security name's combo box
    std::string text;
    std::string reason;  // the line beneath "Setup Failure!"
    bool v3 = true;      // the box is one of SNMPv3's, enabled with a privacy protocol
};

std::ostream& operator<<(std::ostream& out, const UnkeptCase& c) { return out << c.name; }

class UnkeptText : public Accept, public ::testing::WithParamInterface<UnkeptCase> {};

TEST_P(UnkeptText, IsRefusedByItsCaptionAndNothingIsWritten) {
    const UnkeptCase& c = GetParam();
    // The order matters: version 3 enables the authentication list, and the protocols picked from
    // there enable the password boxes.
    if (c.v3) {
        form.RG_SNMPProtoclVersion.UserSelect(2);
        form.CB_AuthProtocol.UserPick(1);
        form.CB_PrivProtocol.UserPick(1);
    }
    if (c.box == nullptr) {
        form.CB_UserName.UserEdit(c.text);
    } else {
        // The row holds a pointer to a member, not to a box, because the form is built anew for
        // each test; it is bound to this test's form here.
        EditBox& box = form.*c.box;
        box.UserEdit(c.text, 0, box.Text().size());
    }
    // Taken after the typing and just before OK, so an equal record afterwards shows that OK
    // itself copied nothing.
    const std::vector<std::string> before = Fields(settings);
    form.BitBtn1Click(form);
    EXPECT_THAT(host.messages, ElementsAre("Setup Failure!"));
    EXPECT_THAT(host.reasons, ElementsAre(c.reason));
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(Fields(settings), before);
    EXPECT_TRUE(FolderIsEmpty());
}

// These texts follow the box's caption and a colon in the reason the user sees. The limit counts
// bytes: 4096 is refused here, and exactly 4095 is accepted in the test of kept texts below.
constexpr const char* kCut = "it is longer than 4095 bytes, which the settings file cuts";
constexpr const char* kControl =
    "it begins or ends with a control character, which the settings file does not keep";
constexpr const char* kBlank =
    "it begins or ends with a blank or a tab, which the settings file does not keep";

// The last field is false for the community boxes, which are filled without switching to SNMPv3.
// Blanks and control characters matter at the ends of a text, while a line break is refused even
// in the middle, since it would end the entry. The row names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnkeptText,
    ::testing::Values(
        UnkeptCase{"community_of_4096_bytes", &TConfigForm::ED_RComm, std::string(4096, 'c'),
                   std::string("Read Community String: ") + kCut, false},
        UnkeptCase{"community_of_70000_characters", &TConfigForm::ED_RComm, std::string(70000, 'c'),
                   std::string("Read Community String: ") + kCut, false},
        UnkeptCase{"vertical_tab_at_the_end", &TConfigForm::ED_WComm, "private\v",
                   std::string("Write Community String: ") + kControl, false},
        UnkeptCase{"escape_at_the_start", &TConfigForm::ED_AuthPassword, "\x1b[2Jauth-pass",
                   std::string("Auth Password: ") + kControl},
        UnkeptCase{"byte_1_at_the_end", &TConfigForm::ED_ContextID, "8000\x01",
                   std::string("Context Engine ID: ") + kControl},
        UnkeptCase{"blank_at_the_start", &TConfigForm::ED_PrivPassword, " priv-pass",
                   std::string("Priv Password: ") + kBlank},
        UnkeptCase{"tab_at_the_end", &TConfigForm::ED_ContextName, "ctx\t",
                   std::string("Context Name: ") + kBlank},
        UnkeptCase{"security_name_with_a_blank", nullptr, "ops ",
                   std::string("Security Name: ") + kBlank},
        UnkeptCase{"line_break_inside", &TConfigForm::ED_RComm, "pub\nlic",
                   "Read Community String: it holds a line break or a NUL byte, which the "
                   "settings file cannot hold",
                   false}),
    [](const auto& param) { return param.param.name; });

// The counterpart of the refusals: 4095 bytes is the longest text that is kept. The bytes 0xa0 and
// 0x7f at the ends count as neither blank nor control character here, although some character
// tables class them so, and must come back unchanged.
TEST_F(Accept, TextsTheFileKeepsAreSavedAndReadBackWhole) {
    const std::string longest(4095, 'c');
    form.ED_RComm.UserEdit(longest, 0, form.ED_RComm.Text().size());
    form.ED_WComm.UserEdit("\xa0w\x7f", 0, 0);
    form.BitBtn1Click(form);
    EXPECT_THAT(host.messages, IsEmpty());
    DeviceSettings reread;
    LoadDeviceSettings(reread, (folder / "10.0.0.1.cfg").string());
    EXPECT_EQ(reread.GetCommStr, longest);
    EXPECT_EQ(reread.SetCommStr, "\xa0w\x7f");
}

// The address check lets a leading blank pass, and nothing trims it afterwards, so the blank
// becomes part of the file name.
TEST_F(Accept, LeadingBlankAddressNamesTheFileWithTheBlank) {
    form.ED_IP.SetText(" 10.1.1.1");
    form.BitBtn1Click(form);
    EXPECT_THAT(host.messages, IsEmpty());
    EXPECT_TRUE(fs::exists(folder / " 10.1.1.1.cfg"));
}

// The reason stays empty for an invalid address, whose message says it all; only a failed
// conversion adds one.
struct RefusedCase {
    std::string address;
    std::string message;
    std::string reason = "";  // the line beneath the message
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
    return out << '"' << c.address << '"';
}

class Refused : public Accept, public ::testing::WithParamInterface<RefusedCase> {};

// The host must receive exactly one message with its reason, and no close, so that the user can
// correct the address in the open dialog.
TEST_P(Refused, CopiesAndWritesNothingAndStaysOpen) {
    const RefusedCase c = GetParam();
    form.ED_IP.SetText(c.address);
    const std::vector<std::string> before = Fields(settings);
    form.BitBtn1Click(form);
    EXPECT_THAT(host.messages, ElementsAre(c.message));
    EXPECT_THAT(host.reasons, ElementsAre(c.reason));
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(Fields(settings), before);
    EXPECT_TRUE(FolderIsEmpty());
}

constexpr const char* kWarning = "Warning : IP Address is invalid!";

// An address that is out of range, has no dot or holds a slash gets the warning. "abc.1.1.1" and
// "10 .1.1.1" get as far as the number conversion, whose error text is shown beneath "Setup
// Failure!" with the offending group quoted, trailing blank included.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        RefusedCase{"224.1.1.1", kWarning}, RefusedCase{"0.1.1.1", kWarning},
        RefusedCase{"10", kWarning}, RefusedCase{"", kWarning}, RefusedCase{".1.2.3", kWarning},
        RefusedCase{"  .1.1.1", kWarning}, RefusedCase{"10.0.0.1/../../escaped", kWarning},
        RefusedCase{"10/x", kWarning},
        // The "/" is found before the first group is converted.
        RefusedCase{"1/2.3.4.5", kWarning}, RefusedCase{"abc/1.1.1", kWarning},
        RefusedCase{"abc.1.1.1", "Setup Failure!", "'abc' is not a valid integer value"},
        RefusedCase{"10 .1.1.1", "Setup Failure!", "'10 ' is not a valid integer value"}));

TEST_F(Accept, SlashedAddressWritesNothingOutsideTheFolder) {
    // With a folder of the address's name the path would resolve to the parent.
    fs::create_directory(folder / "10.0.0.1");
    const fs::path outside = folder.parent_path() / (folder.filename().string() + "-escaped.cfg");
    form.ED_IP.SetText("10.0.0.1/../../" + folder.filename().string() + "-escaped");
    form.BitBtn1Click(form);
    EXPECT_THAT(host.messages, ElementsAre(kWarning));
    EXPECT_FALSE(fs::exists(outside));
    // Clears up should the check above have failed; removing a file that does not exist is no
    // error.
    fs::remove(outside);
}

TEST_F(Accept, FailureAfterTheCopyKeepsTheCopyAndStaysOpen) {
    const test::FakeClock broken = test::FakeClock::Broken();
    // A second form on the same record and host, needed because the clock is given at
    // construction. FormCreate is not called on it, so the boxes other than the address keep their
    // initial texts, such as "private".
    TConfigForm other(settings, switches, host, broken);
    other.ED_IP.SetText("10.0.0.2");
    other.BitBtn1Click(other);
    EXPECT_THAT(host.messages, ElementsAre("Setup Failure!"));
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(settings.AgentIP, "10.0.0.2");
    EXPECT_EQ(settings.SetCommStr, "private");
    EXPECT_TRUE(FolderIsEmpty());
}

// The file has CRLF line ends and blanks around the equals sign, which the form's own writing does
// not produce, so even a rewrite with equal values would show up in the byte comparison. Cancel
// closes the dialog just as OK does; only the untouched file and record tell them apart.
TEST_F(Accept, CancelLeavesTheFileAsItWas) {
    const fs::path file = folder / "10.0.0.1.cfg";
    const std::string content = "[Program Information]\r\nAgentPort = 7\r\n";
    WriteBytes(file, content);
    const std::vector<std::string> before = Fields(settings);
    form.ED_Port.UserEdit("200", 0, 3);
    form.BT_ExitClick(form);
    EXPECT_EQ(host.closes, 1);
    EXPECT_THAT(host.messages, IsEmpty());
    EXPECT_EQ(ReadBytes(file), content);
    EXPECT_EQ(Fields(settings), before);
}

}  // namespace
}  // namespace snmpcfg
