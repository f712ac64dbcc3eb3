// The byte-level INI rules where the file-based cases cannot reach them.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "settings/ini/ini_text.h"

namespace snmpcfg::ini {
namespace {

using namespace std::string_literals;

TEST(IniTextTest, EveryLineBreakOrNulInANameOrValueIsRefused) {
    struct Write {
        std::string section, key, value;
    };
    const std::vector<Write> writes = {
        {"s\r", "k", "v"},  {"s", "\nk", "v"}, {"s", "k", "v\r"},      {"\0s"s, "k", "v"},
        {"s", "k\0"s, "v"}, {"s", "k", "\0"s}, {"s", "k", "a\r\nb=c"},
    };
    for (const std::string& text : {""s, "[s]\nk=v\n"s}) {
        for (const Write& w : writes) {
            EXPECT_EQ(PlanWrite(text, w.section, w.key, w.value).outcome,
                      WritePlan::Outcome::Refused)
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
    EXPECT_EQ(PlanWrite("\xEF\xBB\xBF[s]\r\n", " ", "k", "w").content,
              "\xEF\xBB\xBFk=w\r\n[s]\r\n");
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

// Texts made of the lines that the rules treat differently, joined with
// every kind of line end, with and without a mark and a last line end.
std::vector<std::string> MixedTexts() {
    const std::vector<std::string> lines = {"[s]", "[S ]",  " [s] junk", "[t]", "[s",
                                            "k=1", "K = 2", "x=3",       "",    "  ",
                                            "\t",  ";c",    "k",         "m=",  "[]"};
    const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    std::mt19937 random(20261215);
    std::vector<std::string> texts = {"", "[s]", "[s]\r", "k=1", "\xEF\xBB\xBF", "\xEF\xBB\xBF[s]"};
    for (int i = 0; i < 400; ++i) {
        std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
        const std::size_t count = random() % 8;
        for (std::size_t n = 0; n < count; ++n) {
            text += lines[random() % lines.size()];
            if (n + 1 < count || random() % 3 != 0) text += ends[random() % ends.size()];
        }
        texts.push_back(text);
    }
    return texts;
}

// The writes of a record, planned together, leave the bytes that the same
// writes one after the other leave: where the section is missing, where its
// line has no line end, where keys repeat or change back.
TEST(IniTextTest, WritesPlannedTogetherGiveTheBytesOfSingleWritesInTurn) {
    const std::vector<std::vector<KeyValue>> records = {
        {{"k", "1"}},
        {{"k", "v"}, {"n", "w"}, {" K ", "x"}, {"m", ""}},
        {{"k", "a"}, {"k", "1"}},
        {{"a", "1"},
         {"b", "2"},
         {"c", "3"},
         {"d", "4"},
         {"e", "5"},
         {"f", "6"},
         {"g", "7"},
         {"h", "8"},
         {"i", "9"},
         {"j", "10"},
         {"k", "11"},
         {"l", "12"},
         {"m", "13"},
         {"n", "14"},
         {"o", "15"},
         {"p", "16"}},
    };
    for (const std::string& text : MixedTexts()) {
        for (const char* section : {"s", " s ", "new", ""}) {
            for (const std::vector<KeyValue>& record : records) {
                std::string oneByOne = text;
                for (const KeyValue& write : record) {
                    WritePlan single = PlanWrite(oneByOne, section, write.key, write.value);
                    ASSERT_NE(single.outcome, WritePlan::Outcome::Refused);
                    if (single.outcome == WritePlan::Outcome::Changed) oneByOne = single.content;
                }
                const WritePlan together = PlanWrites(text, section, record);
                const std::string result =
                    together.outcome == WritePlan::Outcome::Changed ? together.content : text;
                ASSERT_EQ(result, oneByOne) << testing::PrintToString(text) << " section \""
                                            << section << "\", " << record.size() << " keys";
                if (together.outcome == WritePlan::Outcome::Unchanged) {
                    ASSERT_EQ(oneByOne, text);
                }
            }
        }
    }
}

TEST(IniTextTest, ARecordWithOneRefusedWriteIsRefusedWhole) {
    const std::vector<KeyValue> record = {{"a", "1"}, {"b", "two\nlines"}, {"c", "3"}};
    EXPECT_EQ(PlanWrites("[s]\n", "s", record).outcome, WritePlan::Outcome::Refused);
    EXPECT_EQ(RefusalOf("[s]\n", "s", record), Refusal::LineBreakOrNul);
    EXPECT_EQ(RefusalOf("\xFF\xFE", "s", {{"a", "1"}}), Refusal::Utf16Text);
    EXPECT_EQ(RefusalOf("[s]\n", "s", {{"a", "1"}}), std::nullopt);
}

// A value is accepted exactly when the file gives back its very bytes: each
// value written into a new file and over an old value, then read back as the
// record's load reads it (with an empty default).
TEST(IniTextTest, ValueLossOfIsWhatTheRoundTripLoses) {
    using Loss = std::optional<ValueLoss>;
    struct Case {
        std::string value;
        Loss loss;
    };
    const std::string longest(kLongestValue, 'x');
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"public", std::nullopt},
        {"a b\tc\vd\x1b"
         "e\x01",
         Loss(ValueLoss::ControlAtEnd)},
        {"a b\tc\vd\x1b"
         "e",
         std::nullopt},  // inside, every byte stays
        {"rotated\v", Loss(ValueLoss::ControlAtEnd)},
        {"\x1b[1mpass", Loss(ValueLoss::ControlAtEnd)},
        {"\x01", Loss(ValueLoss::ControlAtEnd)},
        {"\x1f"
         "x",
         Loss(ValueLoss::ControlAtEnd)},
        {" pass", Loss(ValueLoss::BlankAtEnd)},
        {"pass\t", Loss(ValueLoss::BlankAtEnd)},
        {" ", Loss(ValueLoss::BlankAtEnd)},
        {"\x7f"
         "x\x7f",
         std::nullopt},
        {"\xa0"
         "x\xa0",
         std::nullopt},  // a no-break space in Latin-1
        {"\x80\xff", std::nullopt},
        {"\xc2\xa0", std::nullopt},  // and in UTF-8
        {"=[s]=;#", std::nullopt},
        {longest, std::nullopt},
        {longest + "x", Loss(ValueLoss::TooLong)},
        {std::string(70000, 'x'), Loss(ValueLoss::TooLong)},
        {std::string(kLongestValue - 1, 'x') + " x", Loss(ValueLoss::TooLong)},
        {"two\nlines", Loss(ValueLoss::LineBreakOrNul)},
        {"cr\r", Loss(ValueLoss::LineBreakOrNul)},
        {"nul\0inside"s, Loss(ValueLoss::LineBreakOrNul)},
    };
    for (const Case& c : cases) {
        for (const std::string& text : {""s, "[s]\r\nk=old\r\nn=1\r\n"s}) {
            const WritePlan plan = PlanWrite(text, "s", "k", c.value);
            const std::string& written =
                plan.outcome == WritePlan::Outcome::Changed ? plan.content : text;
            const bool readsBack = ReadValue(written, "s", "k", "") == c.value;
            EXPECT_EQ(readsBack, !c.loss) << testing::PrintToString(c.value.substr(0, 20));
            EXPECT_EQ(ValueLossOf(c.value), c.loss)
                << testing::PrintToString(c.value.substr(0, 20));
        }
    }
}

}  // namespace
}  // namespace snmpcfg::ini
