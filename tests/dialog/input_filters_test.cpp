/*
 * Feeds text to the form's port and address boxes, as a user edit or as a write by the program,
 * and checks the text, caret, undo state and status panel that result. Address complaints go to
 * panel 0 and port complaints to panel 1, and both table-driven suites check that the other box's
 * panel stays empty. A rejected port edit goes back to the text the box held before, while a
 * rejected program write stays and only leaves its complaint.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/form_fixture.h"

namespace snmpcfg {
namespace {

using test::FormTest;

constexpr const char* kRange = "Number is 1 ~255";
constexpr const char* kDigits = "Character must be 0 to 9";

struct PortCase {
    std::string typed;
    std::size_t editStart;
    std::string shown;  // what the box holds afterwards
    std::string panel;
};

std::ostream& operator<<(std::ostream& out, const PortCase& c) {
    return out << '"' << c.typed << '"';
}

class PortTypedOver161 : public FormTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortTypedOver161, AcceptsOneTo255OrGoesBack) {
    const PortCase c = GetParam();
    // An accepted edit must clear this text and a rejected one must replace it, so a filter that
    // leaves the panel alone fails every case.
    form.StatusBar1.Panels[1].Text = "stale";
    form.ED_Port.UserEdit(c.typed, c.editStart, c.typed.size());
    EXPECT_EQ(form.ED_Port.Text(), c.shown);
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, c.panel);
    EXPECT_FALSE(form.ED_Port.CanUndo());
    // Shown and typed text differ just in the rejected cases. The caret then returns to where the
    // edit began, such as 3 for the refused fourth digit of 1612.
    if (c.shown != c.typed) {
        EXPECT_EQ(form.ED_Port.SelStart(), c.editStart);
    }
    EXPECT_EQ(form.StatusBar1.Panels[0].Text, "");  // the address panel is not the port's
}

// Length counts before characters: abcd has four and gets the range message, while 12a fits in
// three and gets the digit message. Zero is out of range however many zeros spell it, but 001
// counts as 1 and keeps its leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortTypedOver161,
    ::testing::Values(PortCase{"1612", 3, "161", kRange}, PortCase{"abcd", 0, "161", kRange},
                      PortCase{"12a", 2, "161", kDigits}, PortCase{" 12", 0, "161", kDigits},
                      PortCase{"-1", 0, "161", kDigits}, PortCase{"+1", 0, "161", kDigits},
                      PortCase{"0", 0, "161", kRange}, PortCase{"00", 0, "161", kRange},
                      PortCase{"000", 0, "161", kRange}, PortCase{"256", 0, "161", kRange},
                      PortCase{"999", 0, "161", kRange}, PortCase{"1\xb2", 1, "161", kDigits},
                      PortCase{"255", 0, "255", ""}, PortCase{"1", 1, "1", ""},
                      PortCase{"001", 0, "001", ""}, PortCase{"", 0, "", ""}));

TEST_F(FormTest, AcceptedPortIsWhatTheNextRejectionGoesBackTo) {
    // The accepted 16 replaces 161 as the text to restore, so 16x must give 16.
    form.ED_Port.UserEdit("16", 2, 2);
    form.ED_Port.UserEdit("16x", 2, 3);
    EXPECT_EQ(form.ED_Port.Text(), "16");
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, kDigits);
    form.ED_Port.UserEdit("162", 2, 3);
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, "");
}

TEST_F(FormTest, RejectedPortSetByTheProgramStaysAndKeepsComingBack) {
    form.ED_Port.SetText("65535");
    EXPECT_EQ(form.ED_Port.Text(), "65535");
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, kRange);

    // The restored text fails again in the nested run; the outer message wins.
    form.ED_Port.UserEdit("1a", 0, 2);
    EXPECT_EQ(form.ED_Port.Text(), "65535");
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, kDigits);
    EXPECT_FALSE(form.ED_Port.CanUndo());

    // Deleting the last digit still leaves four characters, one too many, so even an edit that
    // shortens the text is taken back.
    form.ED_Port.UserEdit("6553", 4, 4);
    EXPECT_EQ(form.ED_Port.Text(), "65535");
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, kRange);
}

struct AddressCase {
    std::string text;
    std::string panel;  // "" when accepted
    std::size_t caret;  // where a rejection leaves it; 0 after an accepted write
};

std::ostream& operator<<(std::ostream& out, const AddressCase& c) {
    return out << '"' << c.text << '"';
}

class AddressSetByProgram : public FormTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressSetByProgram, StaysInTheBoxWithItsComplaint) {
    const AddressCase c = GetParam();
    form.ED_IP.SetText("x");  // leaves a complaint that an accepted text must clear
    form.ED_IP.SetText(c.text);
    EXPECT_EQ(form.ED_IP.Text(), c.text);
    EXPECT_EQ(form.StatusBar1.Panels[0].Text, c.panel);
    EXPECT_EQ(form.ED_IP.SelStart(), c.caret);
    EXPECT_FALSE(form.ED_IP.CanUndo());
    EXPECT_EQ(form.StatusBar1.Panels[1].Text, "");
}

constexpr const char* kForm = "Invalid IP Address!";
constexpr const char* kFirst = "IP Address is 1~223";
constexpr const char* kLater = "IP Address is 0~255";

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressSetByProgram,
    ::testing::Values(AddressCase{"192.168.1.10", "", 0}, AddressCase{"223.255.255.255", "", 0},
                      AddressCase{"127.0.0.1", "", 0}, AddressCase{"", "", 0},
                      AddressCase{"10", "", 0}, AddressCase{"10.", "", 0},
                      AddressCase{"1.2.3.", "", 0}, AddressCase{"1.007.0.00", "", 0},
                      AddressCase{"1.0", "", 0}, AddressCase{"1.000", "", 0},
                      AddressCase{"0", kFirst, 0}, AddressCase{"01", kFirst, 0},
                      AddressCase{"224.0.0.1", kFirst, 2}, AddressCase{"255", kFirst, 2},
                      AddressCase{"10.0.0.256", kLater, 9}, AddressCase{"1.256", kLater, 4},
                      AddressCase{"1234", kForm, 3}, AddressCase{"1.2.3.4.", kForm, 7},
                      AddressCase{"1.2.3.4.5", kForm, 7}, AddressCase{".1", kForm, 0},
                      AddressCase{"1..2", kForm, 2}, AddressCase{"a", kForm, 0},
                      AddressCase{"1.2.3.4 ", kForm, 7}, AddressCase{"1.0000", kForm, 5},
                      AddressCase{" 10.1.1.1", kForm, 0}, AddressCase{"10.1.1.1/x", kForm, 8}));

}  // namespace
}  // namespace snmpcfg
