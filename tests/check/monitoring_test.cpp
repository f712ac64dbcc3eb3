// The monitoring side of snmpcfg-check: threshold ranges as the monitoring
// engines' guidelines define them, the status line, the metrics text and
// the options that ask for them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "check/check_options.h"
#include "check/metrics_text.h"
#include "check/run_tally.h"
#include "check/status_line.h"
#include "check/threshold_range.h"

namespace snmpcfg::check {
namespace {

using fleet::Verdict;

// Parses a range that the test expects to be valid. ADD_FAILURE only records the parser's reason,
// so the std::get after it still runs and, on a bad text, throws std::bad_variant_access and ends
// the test. Texts that should be refused must therefore go to ParseThresholdRange directly.
ThresholdRange Range(const std::string& text) {
    auto range = ParseThresholdRange(text);
    if (auto* why = std::get_if<std::string>(&range)) ADD_FAILURE() << text << ": " << *why;
    return std::get<ThresholdRange>(range);
}

// The guidelines' own table: each range and the values that raise its alert.
TEST(ThresholdRange, TheGuidelinesExamples) {
    // The values sit on the ends of the ranges below and just beside them, because the ends belong
    // to the range: 10 raises no alert for "10" but does for "@10:20", while 10.5 alerts for the
    // first. The 1e9 probes the open end of "10:" and "~:".
    const std::vector<double> values = {-1, 0, 0.5, 9, 10, 10.5, 15, 20, 20.5, 21, 1e9};
    struct Case {
        const char* range;
        bool (*alerts)(double);
    };
    // Each expectation is spelled out as a plain comparison, so it does not lean on the parser or
    // on Alerts. The lambdas capture nothing, which is what lets them convert to the function
    // pointer in Case. A lone number N means 0 to N, hence "0" alerts on everything but zero, -1
    // included.
    const Case cases[] = {
        {"10", [](double x) { return x < 0 || x > 10; }},
        {"10:", [](double x) { return x < 10; }},
        {"~:10", [](double x) { return x > 10; }},
        {"10:20", [](double x) { return x < 10 || x > 20; }},
        {"@10:20", [](double x) { return x >= 10 && x <= 20; }},
        {"0", [](double x) { return x != 0; }},
        {"~:", [](double) { return false; }},
        {"-5:-1", [](double x) { return x < -5 || x > -1; }},
        {"0.5:9", [](double x) { return x < 0.5 || x > 9; }},
    };
    for (const Case& c : cases) {
        const ThresholdRange range = Range(c.range);
        EXPECT_FALSE(range.percent) << c.range;
        for (const double x : values)
            EXPECT_EQ(Alerts(range, x), c.alerts(x)) << c.range << " " << x;
    }
}

// A percent range keeps the number as written, 5 and not 0.05, and only sets the flag; the scaling
// to devices comes later. With two numbers, both must carry the sign or neither, so "5%:10" and
// "10:20%" are refused.
TEST(ThresholdRange, SharesAndWhatIsNoRange) {
    EXPECT_TRUE(Range("5%").percent);
    EXPECT_EQ(Range("5%").end, 5);
    EXPECT_TRUE(Range("@10%:20%").inside);
    EXPECT_TRUE(Range("10%:").percent);
    // An open start has to be written as "~", so ":10" is no range. "20:10" runs backwards, ".5"
    // and "5." lack a digit on one side of the point, and " 10" shows that blanks are not trimmed.
    // Exponents, "inf" and "nan" are refused too, though common number conversions would take
    // them.
    for (const char* text :
         {"",   "@",  ":",   ":10",   "x",      "20:10", "1e3",    "inf", "nan", "10:x",
          ".5", "5.", "--5", "5%:10", "10:20%", "%",     "10::20", "~10", "@@1", " 10"}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(ParseThresholdRange(text))) << text;
    }
}

TEST(ThresholdRange, PerformanceDataTextInDevices) {
    EXPECT_EQ(RangeText(Range("10"), 1), "10");
    EXPECT_EQ(RangeText(Range("10:"), 1), "10:");
    EXPECT_EQ(RangeText(Range("~:10"), 1), "~:10");
    EXPECT_EQ(RangeText(Range("@10:20"), 1), "@10:20");
    EXPECT_EQ(RangeText(Range("5%"), 0.3), "1.5");  // 5% of 30 devices
    EXPECT_EQ(RangeText(Range("0:"), 1), "0:");
}

// Sets only the fields these tests depend on; the rest of the result keeps its defaults.
CheckResult Device(const std::string& address, Verdict verdict, bool locked = false) {
    CheckResult result;
    result.address = address;
    result.verdict = verdict;
    result.locked = locked;
    return result;
}

RunTally Tally(std::size_t answering, std::vector<CheckResult> failing, bool keep = false) {
    RunTally tally(keep);
    for (std::size_t i = 0; i < answering; ++i)
        tally.Add(Device("10.0.0." + std::to_string(i + 1), Verdict::Ok));
    for (const CheckResult& result : failing) tally.Add(result);
    return tally;
}

// A null pointer leaves the threshold unset, which is not the same as "0": unset never alerts,
// while "0" alerts from the first failing device.
Thresholds Given(const char* warning, const char* critical) {
    Thresholds t;
    if (warning) t.warning = Range(warning);
    if (critical) t.critical = Range(critical);
    return t;
}

// The fields after each value are warning, critical, minimum and maximum. With only a critical
// range of "0", 'failing'=0;;0;0;3 has an empty warning, critical 0, minimum 0 and the 3 devices
// as maximum. Only 'failing' carries the thresholds, and the time has no maximum.
TEST(StatusLine, AllAnswering) {
    const RunTally tally = Tally(3, {});
    const Thresholds t = Given(nullptr, "0");
    EXPECT_EQ(StateOf(tally, t), MonitoringState::Ok);
    EXPECT_EQ(StatusLine(MonitoringState::Ok, tally, t, 0.25),
              "SNMPCFG OK - 3 of 3 devices answer | 'answering'=3;;;0;3 'failing'=0;;0;0;3 "
              "'no-answer'=0;;;0;3 'unknown-user'=0;;;0;3 'wrong-auth'=0;;;0;3 "
              "'wrong-priv'=0;;;0;3 'unknown-engine'=0;;;0;3 'engine-changed'=0;;;0;3 "
              "'agent-error'=0;;;0;3 'unusable-settings'=0;;;0;3 'file-problem'=0;;;0;3 "
              "'failed'=0;;;0;3 'time'=0.250s;;;0");
}

// Five failures are named in the order they were added and the rest are counted, so 7 failures end
// in "and 2 more". The performance data still counts them all: 6 no-answer and 1 wrong-auth make
// the 7, and 13 answering devices bring the maximum to 20.
TEST(StatusLine, NamesTheFirstFewFailuresWithTheirVerdicts) {
    std::vector<CheckResult> failing;
    for (int i = 0; i < 7; ++i)
        failing.push_back(Device("10.9.0." + std::to_string(i), Verdict::NoAnswer));
    failing[1].verdict = Verdict::WrongAuth;
    const RunTally tally = Tally(13, failing);
    const std::string line = StatusLine(MonitoringState::Critical, tally, Given("2", "5"), 1);
    EXPECT_EQ(line.substr(0, line.find(" |")),
              "SNMPCFG CRITICAL - 7 of 20 devices fail: 10.9.0.0 no-answer, 10.9.0.1 wrong-auth, "
              "10.9.0.2 no-answer, 10.9.0.3 no-answer, 10.9.0.4 no-answer and 2 more");
    EXPECT_NE(line.find(" 'answering'=13;;;0;20 'failing'=7;2;5;0;20 'no-answer'=6;;;0;20 "
                        "'unknown-user'=0;;;0;20 'wrong-auth'=1;;;0;20 "),
              std::string::npos)
        << line;
}

// Critical is decided before warning: 4 failures lie outside both "0" and "3", and the result is
// Critical. An end of the range does not alert, so with 100 devices "5%" stays Ok at 5 failures
// and warns at 6.
TEST(StatusLine, StateByThresholdsCriticalFirst) {
    struct Case {
        const char* warning;
        const char* critical;
        std::size_t failing;
        MonitoringState state;
    };
    const Case cases[] = {
        {nullptr, "0", 0, MonitoringState::Ok},
        {nullptr, "0", 1, MonitoringState::Critical},
        {"0", "3", 1, MonitoringState::Warning},
        {"0", "3", 4, MonitoringState::Critical},
        {"0", nullptr, 9, MonitoringState::Warning},
        {"5%", "10%", 5, MonitoringState::Ok},  // of 100 devices
        {"5%", "10%", 6, MonitoringState::Warning},
        {"5%", "10%", 11, MonitoringState::Critical},
        {"@1:2", nullptr, 2, MonitoringState::Warning},
        {"@1:2", nullptr, 3, MonitoringState::Ok},
    };
    for (const Case& c : cases) {
        // One address is repeated for every failure, so these rows also rely on the tally counting
        // results and not distinct addresses. The answering devices fill the total up to 100,
        // which makes a percentage equal to a number of devices.
        std::vector<CheckResult> failing(c.failing, Device("10.1.1.1", Verdict::NoAnswer));
        const RunTally tally = Tally(100 - c.failing, failing);
        EXPECT_EQ(StateOf(tally, Given(c.warning, c.critical)), c.state)
            << (c.warning ? c.warning : "-") << " " << (c.critical ? c.critical : "-") << " "
            << c.failing;
    }
}

// A locked result counts in the total and under 'file-problem' but not as failing, and the text
// leaves it out of "4 of 4 devices". With 4 answering and 1 locked the maximum is therefore 5 and
// 'failing' is 0. One real failure beside it raises the critical alert, which outranks Unknown.
TEST(StatusLine, ALockThatNeverCameIsUnknownUnlessAnAlertIsRaised) {
    const CheckResult locked = Device("10.0.0.99", Verdict::FileProblem, true);
    const RunTally quiet = Tally(4, {locked});
    EXPECT_EQ(StateOf(quiet, Given(nullptr, "0")), MonitoringState::Unknown);
    const std::string line = StatusLine(MonitoringState::Unknown, quiet, Given(nullptr, "0"), 0);
    EXPECT_EQ(line.substr(0, line.find(" |")),
              "SNMPCFG UNKNOWN - 4 of 4 devices answer; 1 settings file stayed locked: 10.0.0.99");
    EXPECT_NE(line.find("'failing'=0;;0;0;5 "), std::string::npos) << line;
    EXPECT_NE(line.find("'file-problem'=1;;;0;5 "), std::string::npos) << line;
    const RunTally loud = Tally(4, {locked, Device("10.0.0.98", Verdict::WrongPriv)});
    EXPECT_EQ(StateOf(loud, Given(nullptr, "0")), MonitoringState::Critical);
}

// A bar starts the performance data and a newline ends the status line, so in the text both become
// "?", as do the escape character and the stray byte 0xff. The quotes stay, being harmless before
// the bar. The optional last argument is a note that is joined with "; " and cleaned the same way.
TEST(StatusLine, AHostileAddressCannotSplitTheLineOrStartPerformanceData) {
    const RunTally tally = Tally(0, {Device("a|'b'=1\n\x1b[2J\xff", Verdict::NoAnswer)});
    const std::string line = StatusLine(MonitoringState::Critical, tally, Given(nullptr, "0"), 0,
                                        "the metrics could not be written to x|y");
    EXPECT_EQ(line.substr(0, line.find(" |")),
              "SNMPCFG CRITICAL - 1 of 1 devices fail: a?'b'=1??[2J? no-answer; the metrics could "
              "not be written to x?y");
    // The first and the last bar being the same one proves that the line holds exactly one, the
    // separator itself.
    EXPECT_EQ(line.find('|'), line.rfind('|'));
    EXPECT_EQ(UnknownLine("--jobs takes a number, not \"|\n\""),
              "SNMPCFG UNKNOWN - --jobs takes a number, not \"??\"");
}

// Backslash, quote and newline get a backslash escape. Valid UTF-8 passes unchanged, while a byte
// that is not UTF-8, here 0xff, becomes U+FFFD, the three bytes ef bf bd.
TEST(MetricsText, LabelValuesEscapedAsTheFormatAsks) {
    EXPECT_EQ(LabelValue("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(LabelValue("a\\b\"c\nd"), "a\\\\b\\\"c\\nd");
    EXPECT_EQ(LabelValue("caf\xc3\xa9\xff"), "caf\xc3\xa9\xef\xbf\xbd");
    EXPECT_EQ(LabelValue("tab\tcr\r"), "tab\tcr\r");  // the format takes them as they are
}

TEST(MetricsText, EveryVerdictTheTimesAndOneSamplePerAddress) {
    const RunTally tally =
        Tally(1,
              {Device("10.0.0.7", Verdict::WrongAuth), Device("10.0.0.1", Verdict::Ok),
               Device("x\xfe", Verdict::NoAnswer), Device("x\xff", Verdict::Ok)},
              true);
    // The times are printed in fixed notation, six decimals for the duration and three for the
    // timestamp, so a number as large as 1700000000.25 keeps its fraction and gets no exponent.
    const std::string text = MetricsText(tally, 0.5, 1700000000.25);
    EXPECT_EQ(text,
              "# HELP snmpcfg_check_devices Devices of the last run of snmpcfg-check, by verdict.\n"
              "# TYPE snmpcfg_check_devices gauge\n"
              "snmpcfg_check_devices{verdict=\"ok\"} 3\n"
              "snmpcfg_check_devices{verdict=\"no-answer\"} 1\n"
              "snmpcfg_check_devices{verdict=\"unknown-user\"} 0\n"
              "snmpcfg_check_devices{verdict=\"wrong-auth\"} 1\n"
              "snmpcfg_check_devices{verdict=\"wrong-priv\"} 0\n"
              "snmpcfg_check_devices{verdict=\"unknown-engine\"} 0\n"
              "snmpcfg_check_devices{verdict=\"engine-changed\"} 0\n"
              "snmpcfg_check_devices{verdict=\"agent-error\"} 0\n"
              "snmpcfg_check_devices{verdict=\"unusable-settings\"} 0\n"
              "snmpcfg_check_devices{verdict=\"file-problem\"} 0\n"
              "snmpcfg_check_devices{verdict=\"failed\"} 0\n"
              "# HELP snmpcfg_check_duration_seconds How long the last run of snmpcfg-check took.\n"
              "# TYPE snmpcfg_check_duration_seconds gauge\n"
              "snmpcfg_check_duration_seconds 0.500000\n"
              "# HELP snmpcfg_check_last_run_timestamp_seconds When the last run of snmpcfg-check "
              "ended, in seconds since the epoch.\n"
              "# TYPE snmpcfg_check_last_run_timestamp_seconds gauge\n"
              "snmpcfg_check_last_run_timestamp_seconds 1700000000.250\n"
              "# HELP snmpcfg_check_device_answering 1 when the device answered its saved "
              "settings in the last run, else 0.\n"
              "# TYPE snmpcfg_check_device_answering gauge\n"
              "snmpcfg_check_device_answering{address=\"10.0.0.1\"} 1\n"
              "snmpcfg_check_device_answering{address=\"10.0.0.7\"} 0\n"
              "snmpcfg_check_device_answering{address=\"x\xef\xbf\xbd\"} 0\n");
}

using Action = ParsedCommand::Action;

// Covers both ways to give a value, as the next argument ("-w", "2") and after an equals sign
// ("--critical=10%").
TEST(ParseCheckCommand, MonitoringAndMetricsOptions) {
    const ParsedCommand parsed =
        ParseCheckCommand({"--all", "--monitoring", "-w", "2", "--critical=10%",
                           "--metrics=/m/x.prom", "--metrics-per-device"});
    // This has to stop the test on failure, because the lines below dereference optional
    // thresholds that a failed parse may have left empty.
    ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
    EXPECT_TRUE(parsed.report.monitoring);
    EXPECT_EQ(parsed.report.thresholds.warning->end, 2);
    EXPECT_TRUE(parsed.report.thresholds.critical->percent);
    EXPECT_EQ(parsed.report.metricsFile, "/m/x.prom");
    EXPECT_TRUE(parsed.report.metricsPerDevice);

    // With no threshold given, monitoring sets a critical one that alerts at 1 failing device and
    // not at 0.
    const ParsedCommand bare = ParseCheckCommand({"--all", "--monitoring"});
    ASSERT_EQ(bare.action, Action::Run) << bare.error;
    EXPECT_FALSE(bare.report.thresholds.warning);
    ASSERT_TRUE(bare.report.thresholds.critical);  // any failing device
    EXPECT_TRUE(Alerts(*bare.report.thresholds.critical, 1));
    EXPECT_FALSE(Alerts(*bare.report.thresholds.critical, 0));

    // Giving only a warning range switches that default off, so such a run can warn but its
    // failing devices cannot make it critical.
    const ParsedCommand warnOnly = ParseCheckCommand({"--all", "--monitoring", "-w", "0"});
    EXPECT_FALSE(warnOnly.report.thresholds.critical);
}

// Thresholds need --monitoring, per-device samples need a metrics file, and --monitoring excludes
// --json. A repeated option is refused instead of the last one winning, and the backwards range
// "10:5" shows that the range parser's refusal surfaces as a usage error.
TEST(ParseCheckCommand, MonitoringUsageErrors) {
    const std::vector<std::vector<std::string>> refused = {
        {"--all", "-w", "1"},
        {"--all", "--critical", "1"},
        {"--all", "--monitoring", "--json"},
        {"--all", "--metrics-per-device"},
        {"--all", "--metrics="},
        {"--all", "--metrics=a", "--metrics=b"},
        {"--all", "--monitoring", "-w", "1", "-w", "2"},
        {"--all", "--monitoring", "-c", "10:5"},
    };
    for (const auto& arguments : refused) {
        const ParsedCommand parsed = ParseCheckCommand(arguments);
        EXPECT_EQ(parsed.action, Action::UsageError) << arguments.back();
    }
}

// The monitoring flag has to be right even when the bad argument comes first, so the search for it
// cannot stop at the first error. It must still follow the parsing rules: "--mon" counts as an
// abbreviation, but a word taken as the value of --folder, or standing after "--", does not.
TEST(ParseCheckCommand, AUsageErrorKnowsMonitoringWasAskedWhereverItStands) {
    struct Case {
        std::vector<std::string> arguments;
        bool monitoring;
    };
    const Case cases[] = {
        {{"--monitoring", "--bogus", "--all"}, true},
        {{"--bogus", "--all", "--monitoring"}, true},
        {{"-x", "10.0.0.1", "--jobs=0", "--mon"}, true},
        {{"--all", "--monitoring", "--jobs"}, true},
        {{"--all", "--jobs=0"}, false},
        {{"--folder", "--monitoring", "--bogus"}, false},  // a folder of that name
        {{"--bogus", "--", "--monitoring"}, false},        // an address of that name
        {{"--monitoring"}, true},                          // no device
    };
    for (const Case& c : cases) {
        const ParsedCommand parsed = ParseCheckCommand(c.arguments);
        EXPECT_EQ(parsed.action, Action::UsageError);
        EXPECT_EQ(parsed.report.monitoring, c.monitoring) << c.arguments.front();
    }
}

}  // namespace
}  // namespace snmpcfg::check
