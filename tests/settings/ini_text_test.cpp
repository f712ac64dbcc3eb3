// The byte-level INI rules where the file-based cases cannot reach them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/ini_text.h"

namespace snmpcfg::ini {
namespace {

using namespace std::string_literals;

TEST(IniTextTest, EveryLineBreakOrNulInANameOrValueIsRefused) {
    struct Write {
        std::string section, key, value;
    };
    const std::vector<Write> writes = {
        {"s\r", "k", "v"},  {"s", "\nk", "v"},  {"s", "k", "v\r"},      {"\0s"s, "k", "v"},
        {"s", "k\0"s, "v"}, {"s", "k", "\0"s},  {"s", "k", "a\r\nb=c"},
    };
    for (const std::string& text : {""s, "[s]\nk=v\n"s}) {
        for (const Write& w : writes) {
            EXPECT_EQ(PlanWrite(text, w.section, w.key, w.value).outcome, WritePlan::Outcome::Refused)
                << testing::PrintToString(w.section) << " " << testing::PrintToString(w.key) << " "
                << testing::PrintToString(w.value);
        }
    }
}

TEST(IniTextTest, NewKeyInACrFileKeepsTheBlankLfLineBehindIt) {
    // The first line sets CR as the line end; the LF blank line after "k=1"
    // must stay a line of its own, so the new line cannot end in a lone CR.
    const std::string text = "[s]\rk=1\n\n[t]\r";
    const WritePlan plan = PlanWrite(text, "s", "n", "2");
    ASSERT_EQ(plan.outcome, WritePlan::Outcome::Changed);
    EXPECT_EQ(plan.content, "[s]\rk=1\nn=2\r\n\n[t]\r");
    EXPECT_EQ(PlanWrite("[s]\rk=1\r", "s", "n", "2").content, "[s]\rk=1\rn=2\r");
}

TEST(IniTextTest, Utf16TextsAreRefusedInBothByteOrders) {
    for (const std::string& text : {"\xFF\xFE[\0s\0]\0"s, "\xFE\xFF\0[\0s\0]"s, "\xFF\xFE"s}) {
        EXPECT_EQ(PlanWrite(text, "s", "k", "v").outcome, WritePlan::Outcome::Refused);
    }
    EXPECT_EQ(PlanWrite("\xFF[s]\n", "s", "k", "v").outcome, WritePlan::Outcome::Changed);
}

TEST(IniTextTest, SectionEmptyIsTheLinesBeforeTheFirstSectionLine) {
    // The section "" always exists: a new key of it goes before the first
    // section line, after any UTF-8 mark, and never into a "[]" section.
    EXPECT_EQ(PlanWrite("[s]\nk=v\n", "", "k", "w").content, "k=w\n[s]\nk=v\n");
    EXPECT_EQ(PlanWrite("\xEF\xBB\xBF[s]\r\n", " ", "k", "w").content, "\xEF\xBB\xBFk=w\r\n[s]\r\n");
    EXPECT_EQ(PlanWrite("a=1", "", "k", "w").content, "a=1\nk=w\n");
    EXPECT_EQ(ReadValue("[]\nk=v\n", "", "k", "d"), "d");
}

TEST(IniTextTest, NulInAskedNamesAndDefaultEndsThemAsInAZeroTerminatedCall) {
    EXPECT_EQ(ReadValue("[s]\nk=v\n", "s\0x"s, "k\0y"s, "d"), "v");
    EXPECT_EQ(ReadValue("[s]\n", "s", "k", " d\0x"s), "d");
    EXPECT_EQ(ReadValue("[s]\n", "s", "k", "\0x"s), "\0x"s);
}

TEST(IniTextTest, NulEndsNameAndValueButNotTheSearchForEquals) {
    EXPECT_EQ(ReadValue("[s\0junk]\nk\0junk=v\0w\n"s, "s", "k", "d"), "v");
}

}  // namespace
}  // namespace snmpcfg::ini
