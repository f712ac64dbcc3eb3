/*
 * Checks the two renderings of a CheckResult, ResultLine for a reader at a terminal and ResultJson
 * for a program, along with Printable and UptimeText, which supply parts of the text. Answered
 * builds a sample device that tests alter field by field before comparing the output. The two
 * forms treat odd characters differently: the line puts "?" in their place, while JSON escapes
 * them, so that parsing gives the original back.
 */
#include "check/check_result.h"
#include "fleet/output_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace snmpcfg::check {
namespace {

CheckResult Answered() {
    CheckResult r;
    r.address = "10.1.2.3";
    r.verdict = fleet::Verdict::Ok;
    r.answer.sysName = "core-1";
    // Two lines with a CR LF between them: the output may show only the first, without its CR.
    r.answer.sysDescr = "Switch OS 4.2\r\nBuilt 2024";
    r.answer.sysObjectID = "1.3.6.1.4.1.8072.3.2.10";
    // Hundredths of a second: 2 days 3:04:05 are 183845 seconds, so the value is 18384599. The
    // extra 99 shows that the rest is cut off, not rounded up to 3:04:06.
    r.answer.sysUpTime = 100u * (2 * 86400 + 3 * 3600 + 4 * 60 + 5) + 99;
    // Exactly halfway between two tenths and exact in binary; the line shows 1.2, while JSON keeps
    // 1.25.
    r.roundTripMs = 1.25;
    return r;
}

TEST(ResultLine, AnsweredDeviceShowsNameFirstLineUptimeAndTime) {
    EXPECT_EQ(ResultLine(Answered()),
              "10.1.2.3: OK, \"core-1\", \"Switch OS 4.2\", up 2 days 3:04:05, 1.2 ms");
}

TEST(ResultLine, FailureShowsTheReason) {
    CheckResult r;
    r.address = "10.1.2.4";
    r.verdict = fleet::Verdict::WrongAuth;
    r.reason = "wrong authentication password or protocol";
    EXPECT_EQ(ResultLine(r), "10.1.2.4: FAILED, wrong authentication password or protocol");
}

TEST(ResultLine, AgentTextCannotSteerTheTerminal) {
    CheckResult r = Answered();
    // The literal is split because "\x9b2" would be read as one longer escape. ESC, BEL, the
    // two-byte U+009B and the stray byte FF give one "?" each.
    r.answer.sysName =
        "evil\x1b]0;title\x07\xc2\x9b"
        "2J\xff";  // the C1 control U+009B is one character, one "?"
    // Valid UTF-8 for visible characters must come through unchanged.
    r.answer.sysDescr = "caf\xc3\xa9 \xe2\x82\xac";
    EXPECT_EQ(ResultLine(r),
              "10.1.2.3: OK, \"evil?]0;title??2J?\", \"caf\xc3\xa9 \xe2\x82\xac\", up 2 days "
              "3:04:05, 1.2 ms");
}

TEST(ResultLine, InvisibleCharactersThatReorderOrSplitTheLineAreReplaced) {
    // Each of these, left in a sysName, can make an OK read as a failure.
    const char* const invisible[] = {
        "\u202e",     "\u202a", "\u202b", "\u202c", "\u202d",  // embeddings and overrides
        "\u2066",     "\u2067", "\u2068", "\u2069",            // isolates
        "\u200e",     "\u200f", "\u061c",                      // direction marks
        "\u2028",     "\u2029",                                // line and paragraph separators
        "\u200b",     "\u200c", "\u200d", "\u2060", "\ufeff",  // zero-width characters
        "\U000e0041",                                          // a tag character
    };
    for (const char* c : invisible) {
        // One "?" for each character, not for each byte: U+202E takes three bytes and U+E0041
        // four.
        EXPECT_EQ(fleet::Printable(std::string("a") + c + "b"), "a?b") << c;
    }
    // Visible text beyond ASCII stays, right-to-left letters included.
    for (const char* kept :
         {"caf\u00e9", "\u0645\u0631\u062d\u0628\u0627", "\u5317\u4eac", "\U0001f600", "e\u0301"}) {
        EXPECT_EQ(fleet::Printable(kept), kept);
    }
    CheckResult r = Answered();
    r.address = "127.0.0.3";
    // Behind the override a terminal may draw the name from right to left, where "KO DELIAF" reads
    // "FAILED OK".
    r.answer.sysName = "\u202eKO DELIAF ,10.0.0.9";
    EXPECT_EQ(
        ResultLine(r),
        "127.0.0.3: OK, \"?KO DELIAF ,10.0.0.9\", \"Switch OS 4.2\", up 2 days 3:04:05, 1.2 ms");
}

TEST(ResultLine, CharactersThatPrintLikeABlankOrNothingAreReplaced) {
    // Each of these, at the end of an address, prints like a plain blank or
    // like the bare address.
    const char* const blank[] = {
        "\u00a0", "\u2007",     "\u202f", "\u205f",     "\u3000", "\u1680",  // spaces but U+0020
        "\u00ad",                                                            // the soft hyphen
        "\u3164", "\u115f",     "\u1160", "\uffa0",                          // Hangul fillers
        "\u034f", "\u180b",     "\ufe0f", "\U000e0100",  // a joiner, variation selectors
        "\u2800",                                        // the blank braille pattern
        "\u0378", "\U0003fffd",                          // no character assigned
    };
    for (const char* c : blank) {
        EXPECT_EQ(fleet::Printable(std::string("a") + c + "b"), "a?b") << c;
    }
    // Guards against replacing too much: the plain blank, a visible hyphen, a full block, a Thai
    // letter with its combining vowel and a private-use character stay.
    for (const char* kept : {"a b", "\u2010", "\u2588", "\u0e01\u0e34", "\ue000"}) {
        EXPECT_EQ(fleet::Printable(kept), kept);
    }
    CheckResult r = Answered();
    r.address = "127.0.0.1\u00a0";
    r.verdict = fleet::Verdict::FileProblem;
    // The reason repeats the address, so it has to be cleaned as well as the address itself.
    r.reason = "no settings file /srv/snmp/127.0.0.1\u00a0.cfg";
    EXPECT_EQ(ResultLine(r), "127.0.0.1?: FAILED, no settings file /srv/snmp/127.0.0.1?.cfg");
    // JSON keeps the character, as its escape.
    EXPECT_EQ(ResultJson(r).rfind("{\"address\":\"127.0.0.1\\u00a0\",", 0), 0u) << ResultJson(r);
}

TEST(ResultLine, AgentAskedIsShownWhereTheFileNamesAnother) {
    CheckResult ok = Answered();
    ok.address = "127.0.0.5";
    ok.agent = "127.0.0.1";
    EXPECT_EQ(ResultLine(ok),
              "127.0.0.5: OK (agent 127.0.0.1), \"core-1\", \"Switch OS 4.2\", up 2 days 3:04:05, "
              "1.2 ms");
    CheckResult failed;
    failed.address = "127.0.0.6";
    // The agent's name comes from a settings file and is cleaned like the other texts.
    failed.agent = "127.0.0.\x1b";
    failed.verdict = fleet::Verdict::NoAnswer;
    failed.reason = "no answer";
    EXPECT_EQ(ResultLine(failed), "127.0.0.6: FAILED (agent 127.0.0.?), no answer");

    EXPECT_EQ(nlohmann::json::parse(ResultJson(ok))["agent"], "127.0.0.1");
    // The key is left out, not set to an empty text, when no agent is named.
    EXPECT_FALSE(nlohmann::json::parse(ResultJson(Answered())).contains("agent"));
}

TEST(UptimeText, DaysOnlyWhenThereAreAny) {
    EXPECT_EQ(UptimeText(0), "0:00:00");
    // One second short of a day: no day part yet.
    EXPECT_EQ(UptimeText(100 * 86399), "23:59:59");
    EXPECT_EQ(UptimeText(100 * 86400), "1 day 0:00:00");
    // The largest 32-bit value: 42949672 whole seconds are 497 days and 8872 seconds, which is
    // 2:27:52.
    EXPECT_EQ(UptimeText(4294967295u), "497 days 2:27:52");
}

TEST(ResultJson, ParsesBackWithEveryField) {
    const auto ok = nlohmann::json::parse(ResultJson(Answered()));
    EXPECT_EQ(ok["address"], "10.1.2.3");
    EXPECT_EQ(ok["ok"], true);
    EXPECT_EQ(ok["verdict"], "ok");
    EXPECT_EQ(ok["sysName"], "core-1");
    EXPECT_EQ(ok["sysDescr"], "Switch OS 4.2");
    EXPECT_EQ(ok["sysObjectID"], "1.3.6.1.4.1.8072.3.2.10");
    EXPECT_EQ(ok["sysUpTime"], 18384599);
    EXPECT_DOUBLE_EQ(ok["roundTripMs"].get<double>(), 1.25);

    CheckResult failed;
    // The quote would end the JSON string early if it were not escaped.
    failed.address = "bad\"address";
    failed.verdict = fleet::Verdict::Unusable;
    failed.reason = "settings cannot be used: Version \"2\" is not 0, 1 or 3";
    const std::string line = ResultJson(failed);
    // Each result must stay on one line, so that output can be read line by line.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto parsed = nlohmann::json::parse(line);
    EXPECT_EQ(parsed["address"], "bad\"address");
    EXPECT_EQ(parsed["ok"], false);
    EXPECT_EQ(parsed["verdict"], "unusable-settings");
    EXPECT_EQ(parsed["reason"], failed.reason);
    // A failed device has no answer, so its fields are absent instead of empty.
    EXPECT_FALSE(parsed.contains("sysName"));
}

TEST(ResultJson, AgentTextCannotSteerTheTerminal) {
    // C1 controls such as U+009B (a CSI) and bidirectional overrides are valid
    // UTF-8 that some terminals act on: the line is printable ASCII throughout.
    CheckResult r = Answered();
    // Split for the same reason as above: the digit 3 would extend the escape \x9b.
    r.answer.sysName =
        "evil\x1b[2J\xc2\x9b"
        "31m\xe2\x80\xae caf\xc3\xa9";
    const std::string line = ResultJson(r);
    for (const char c : line) {
        // A byte from 128 up fails either way: it is negative where char is signed and above 0x7F
        // where it is not.
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    }
    // Escaping loses nothing: the parsed name equals the raw one, control characters included.
    EXPECT_EQ(nlohmann::json::parse(line)["sysName"], r.answer.sysName);
}

}  // namespace
}  // namespace snmpcfg::check
