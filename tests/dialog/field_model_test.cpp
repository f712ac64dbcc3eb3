/*
 * Exercises the edit box, drop-down list, combo box and radio group without a form. The tests
 * separate user input (UserEdit, UserPick, UserSelect) from program writes (SetText, SetItemIndex)
 * and check which of them raise an event, what the control holds at that moment and what remains
 * afterwards. For edit boxes they also follow the one-step undo memory, which user edits fill and
 * which RevertEdit, CommitText and a SetText with a different text empty.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialog/edit_box.h"
#include "dialog/list_controls.h"

namespace snmpcfg {
namespace {

// An edit box that records every OnChange with the text in place at that moment.
struct WatchedBox {
    EditBox box{"161"};
    std::vector<std::string> seen;

    WatchedBox() {
        // The handler keeps this, so a WatchedBox must stay where it was built; a copy's box would
        // still record into the original.
        box.OnChange = [this](EditBox& sender) { seen.push_back(sender.Text()); };
    }
};

TEST(EditBox, WritingTheShownTextRaisesNothingAndKeepsTheUndoMemory) {
    WatchedBox w;
    // The numbers are where the edit began and where the caret ends: a "2" typed at 3 leaves the
    // caret at 4.
    w.box.UserEdit("1612", 3, 4);
    w.seen.clear();
    w.box.SetText("1612");
    EXPECT_TRUE(w.seen.empty());
    EXPECT_TRUE(w.box.CanUndo());
    w.box.RevertEdit();
    EXPECT_EQ(w.box.Text(), "161");
}

TEST(EditBox, ProgramWriteRaisesOnceInsideTheWriteAndLeavesNothingToUndo) {
    WatchedBox w;
    w.box.UserEdit("16", 2, 2);
    w.seen.clear();
    int reverted = 0;
    // The box still remembers "161" from before the user edit. That memory must be gone before the
    // event is raised, or this RevertEdit would put "161" back over "200".
    w.box.OnChange = [&](EditBox& sender) {
        w.seen.push_back(sender.Text());
        sender.RevertEdit();
        ++reverted;
    };
    w.box.SetText("200");
    EXPECT_EQ(w.seen, std::vector<std::string>{"200"});
    EXPECT_EQ(reverted, 1);
    EXPECT_EQ(w.box.Text(), "200");
    EXPECT_EQ(w.box.SelStart(), 0u);
    EXPECT_FALSE(w.box.CanUndo());
}

TEST(EditBox, RevertInsideTheChangeNestsOnceAndStops) {
    WatchedBox w;
    w.box.OnChange = [&](EditBox& sender) {
        w.seen.push_back(sender.Text());
        sender.RevertEdit();
        w.seen.push_back("after revert: " + sender.Text());
    };
    // The outer handler logs "1612" and reverts, which raises the event again for "161". The inner
    // RevertEdit finds nothing to undo, so the inner call logs its closing line and returns, and
    // then the outer call logs the same.
    w.box.UserEdit("1612", 3, 4);
    const std::vector<std::string> expected = {"1612", "161", "after revert: 161",
                                               "after revert: 161"};
    EXPECT_EQ(w.seen, expected);
    EXPECT_EQ(w.box.Text(), "161");
    EXPECT_FALSE(w.box.CanUndo());
}

TEST(EditBox, MemoryKeepsTheTextFromBeforeTheFirstEditAndTheEarliestStart) {
    WatchedBox w;
    w.box.SetSelStart(99);
    EXPECT_EQ(w.box.SelStart(), 3u);  // past the end: after the last byte
    w.box.UserEdit("1619", 3, 4);
    // This second edit keeps "161" as the remembered text but lowers the start from 3 to 0, so one
    // RevertEdit undoes both edits.
    w.box.UserEdit("619", 0, 0);
    EXPECT_EQ(w.box.Text(), "619");
    w.box.RevertEdit();
    EXPECT_EQ(w.box.Text(), "161");
    EXPECT_EQ(w.box.SelStart(), 0u);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"1619", "619", "161"}));
}

TEST(EditBox, RevertPutsTheCaretWhereTheEditBegan) {
    EditBox box("10.0.0.1");
    box.UserEdit("10.0.0.12", 8, 9);
    EXPECT_EQ(box.SelStart(), 9u);
    box.RevertEdit();
    EXPECT_EQ(box.SelStart(), 8u);
}

TEST(EditBox, RevertChangesNothingAfterCommitRevertOrProgramWrite) {
    WatchedBox w;
    w.box.UserEdit("16", 2, 2);
    w.box.CommitText();
    w.box.RevertEdit();
    EXPECT_EQ(w.box.Text(), "16");

    // "16" is now the committed text, so this edit remembers "16" rather than "161", and the
    // second RevertEdit has nothing left to do.
    w.box.UserEdit("1", 1, 1);
    w.box.RevertEdit();
    w.box.RevertEdit();
    EXPECT_EQ(w.box.Text(), "16");

    w.box.UserEdit("165", 2, 3);
    w.box.SetText("7");
    w.box.RevertEdit();
    EXPECT_EQ(w.box.Text(), "7");
    EXPECT_EQ(w.seen, (std::vector<std::string>{"16", "1", "16", "165", "7"}));
}

TEST(EditBox, EditsThatChangeNothingOrComeBackToTheStartRaiseNothingMore) {
    WatchedBox w;
    w.box.UserEdit("161", 3, 3);  // a deletion at the end
    EXPECT_TRUE(w.seen.empty());
    EXPECT_FALSE(w.box.CanUndo());

    w.box.UserEdit("16", 2, 2);
    w.box.UserEdit("161", 2, 3);
    w.seen.clear();
    w.box.RevertEdit();  // memory equals the text: emptied, no event
    EXPECT_TRUE(w.seen.empty());
    EXPECT_FALSE(w.box.CanUndo());
}

TEST(EditBox, DisabledBoxTakesNoUserInputButProgramWrites) {
    WatchedBox w;
    w.box.SetEnabled(false);
    w.box.UserEdit("1", 1, 1);
    EXPECT_EQ(w.box.Text(), "161");
    w.box.SetText("1");
    EXPECT_EQ(w.seen, std::vector<std::string>{"1"});
}

TEST(DropDownList, IndexWritesOutsideTheItemsSelectNothingAndNeverRaise) {
    DropDownList list({"NONE", "HMACMD5", "HMAC_SHA"});
    int changes = 0;
    list.OnChange = [&](Control&) { ++changes; };
    // Valid and out-of-range writes alternate, so each -1 read follows a live selection; a write
    // that was merely ignored would leave the old index and fail.
    const struct {
        int written;
        int read;
        std::string text;
    } cases[] = {{1, 1, "HMACMD5"}, {3, -1, ""},    {2, 2, "HMAC_SHA"},
                 {-2, -1, ""},      {0, 0, "NONE"}, {-1, -1, ""}};
    for (const auto& c : cases) {
        list.SetItemIndex(c.written);
        EXPECT_EQ(list.ItemIndex(), c.read) << c.written;
        EXPECT_EQ(list.Text(), c.text) << c.written;
    }
    EXPECT_EQ(changes, 0);
}

TEST(DropDownList, UserPickRaisesOnlyForADifferentItemOfAnEnabledList) {
    DropDownList list({"NONE", "CBC_DES", "CBC_IDEA"});
    std::vector<int> seen;
    list.OnChange = [&](Control&) { seen.push_back(list.ItemIndex()); };
    list.UserPick(1);
    list.UserPick(1);
    list.UserPick(0);
    list.SetEnabled(false);
    list.UserPick(2);
    // The repeated pick of 1 and the pick on the disabled list leave no entry.
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    EXPECT_EQ(list.ItemIndex(), 0);
}

TEST(ComboBox, IndexWriteTakesTheItemTextOrEmptiesIt) {
    ComboBox box;
    box.SetItemIndex(0);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "");

    box.AddItem("admin");
    EXPECT_EQ(box.ItemIndex(), -1);  // appending keeps the selection
    box.SetItemIndex(0);
    EXPECT_EQ(box.Text(), "admin");
    box.AddItem("guest");
    EXPECT_EQ(box.ItemIndex(), 0);
    // Two items give the valid indexes 0 and 1, so 2 clears both the selection and the text.
    box.SetItemIndex(2);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "");
}

TEST(ComboBox, TypingDropsTheSelectionUnlessItMatchesTheSelectedItem) {
    ComboBox box;
    box.AddItem("admin");
    box.UserPick(0);
    box.UserEdit("admin");
    EXPECT_EQ(box.ItemIndex(), 0);
    box.UserEdit("admin2");
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "admin2");
}

struct RadioCase {
    int start;
    int written;
    int read;
    int clicks;
};

std::ostream& operator<<(std::ostream& out, const RadioCase& c) {
    return out << "from " << c.start << " write " << c.written;
}

class RadioGroupWrite : public ::testing::TestWithParam<RadioCase> {};

// Unlike the drop-down list, which falls to -1, an index above the last button becomes the last
// one: 5 ends as 2 from either start, but clicks only when coming from 0. An index below -1
// becomes -1, and clearing the choice does not click.
TEST_P(RadioGroupWrite, ClampsAndClicksOnlyForANewChoice) {
    const RadioCase c = GetParam();
    RadioGroup group({"SNMPv&1", "SNMPv&2c", "SNMPv&3"}, c.start);
    std::vector<int> seen;
    group.OnClick = [&](Control&) { seen.push_back(group.ItemIndex()); };
    group.SetItemIndex(c.written);
    EXPECT_EQ(group.ItemIndex(), c.read);
    // Builds as many copies of the index read as clicks are expected, so a row with 0 clicks
    // expects an empty list.
    EXPECT_EQ(seen, std::vector<int>(static_cast<std::size_t>(c.clicks), c.read));
}

INSTANTIATE_TEST_SUITE_P(Writes, RadioGroupWrite,
                         ::testing::Values(RadioCase{0, 5, 2, 1}, RadioCase{2, 5, 2, 0},
                                           RadioCase{0, 3, 2, 1}, RadioCase{0, -7, -1, 0},
                                           RadioCase{2, -1, -1, 0}, RadioCase{0, 0, 0, 0},
                                           RadioCase{0, 1, 1, 1}, RadioCase{-1, -5, -1, 0},
                                           RadioCase{-1, 0, 0, 1}));

TEST(RadioGroup, UserSelectionClicksOnlyForAnotherChoice) {
    RadioGroup group({"SNMPv&1", "SNMPv&2c", "SNMPv&3"}, 0);
    int clicks = 0;
    group.OnClick = [&](Control&) { ++clicks; };
    group.UserSelect(0);
    EXPECT_EQ(clicks, 0);
    group.UserSelect(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(group.ItemIndex(), 2);
}

}  // namespace
}  // namespace snmpcfg
