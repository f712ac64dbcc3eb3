/*
 * Runs the whole start-up against a platform that records its calls, and checks their order
 * together with the switches and settings left behind. The expected path is a search for the
 * window, then the program path if the default folder is needed, then the dialog, and a report if
 * something throws. The fixture writes settings files into a temporary folder, each with its own
 * marker in GetCommStr, so the loaded fields tell which file was read. The memory test does its
 * run in a forked child, because the limit it sets must not hit the test process.
 */
#include "startup/program_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>

#include <unistd.h>

#include "settings/record/default_folder.h"
#include "support/child_process.h"
#include "support/process_status.h"
#include "support/record_fields.h"
#include "support/sanitizer_build.h"
#include "support/temp_folder.h"
#include "text/byte_text.h"

namespace snmpcfg {
namespace {

namespace fs = std::filesystem;
using test::NonEmptyFields;

// Records every call in order; the dialog sees a snapshot of both records.
class RecordingPlatform : public ProgramPlatform {
public:
    std::optional<std::uint32_t> FindTopLevelWindow(const std::string& title) override {
        calls.push_back("find " + title);
        // Empty unless a test sets it, so by default start-up finds no window and goes on to the
        // dialog.
        return existingWindow;
    }
    void BringToFront(std::uint32_t window) override {
        calls.push_back("front " + std::to_string(window));
    }
    std::string ProgramPath() override {
        calls.push_back("path");
        return programPath;
    }
    void RunDialog(DeviceSettings& settings, const StartupSwitches& switches) override {
        calls.push_back("dialog");
        // Addresses are kept, not copies, so that a test can check that the dialog was handed the
        // caller's own two records.
        dialogSettings = &settings;
        dialogSwitches = &switches;
        // Called after "dialog" is recorded, so a failing run still shows that the dialog was
        // reached before the report.
        if (failure) failure();
    }
    void ReportFailure(const std::string& message) override {
        calls.push_back("report " + message);
    }

    std::optional<std::uint32_t> existingWindow;
    std::string programPath;
    // Empty by default, which makes RunDialog return normally; a test stores a function here that
    // throws.
    std::function<void()> failure;
    std::vector<std::string> calls;
    // Stays null until RunDialog runs. It points into the fixture, so it is valid only as long as
    // the test object.
    const DeviceSettings* dialogSettings = nullptr;
    const StartupSwitches* dialogSwitches = nullptr;
};

// Writes a minimal settings file with two keys. The marker goes into GetCommStr, where a test can
// recognise the file after loading.
void WriteSettingsFile(const fs::path& path, const std::string& agentIp,
                       const std::string& marker) {
    // An output stream creates the file but not its folders, so these must exist first.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "[Program Information]\nAgentIP=" << agentIp << "\nGetCommStr=" << marker
                        << "\n";
}

// A program at <root>/a/bin/snmpcfg, whose default settings folder is
// <root>/a/bin/../../Conf/Quelm/, that is <root>/Conf/Quelm/.
class ProgramEntry : public testing::Test {
protected:
    void SetUp() override {
        // The folder must really exist: the default path climbs out of it with "..", which the
        // system resolves through existing folders.
        fs::create_directories(root_ / "a" / "bin");
        fs::create_directories(root_ / "x");
        platform_.programPath = Root() + "a/bin/snmpcfg";
        WriteSettingsFile(root_ / "Conf" / "Quelm" / "10.0.0.1.cfg", "10.0.0.1", "default-folder");
        WriteSettingsFile(root_ / "s" / "10.0.0.1.cfg", "10.0.0.1", "given-folder");
        WriteSettingsFile(root_ / "s" / "10.0.0.2.cfg", "10.0.0.2", "second-address");
        // The blank is part of the file name. The same address without it has another marker, so
        // trimming the address would load "given-folder" instead of "leading-blank".
        WriteSettingsFile(root_ / "s" / " 10.0.0.1.cfg", " 10.0.0.1", "leading-blank");
        WriteSettingsFile(root_ / "dev10.1.1.5.cfg", "10.1.1.5", "no-separator");
    }

    // The closing slash is needed because callers append relative paths directly.
    std::string Root() const { return root_.string() + "/"; }
    int Run(const std::vector<std::string>& arguments) {
        return RunProgram(platform_, arguments, switches_, settings_);
    }

    // Must stay declared before root_, which is bound to its path: members are initialised in the
    // order of their declaration.
    test::TempFolder temp_;
    const fs::path& root_ = temp_.Path();
    RecordingPlatform platform_;
    StartupSwitches switches_;
    DeviceSettings settings_;
};

TEST_F(ProgramEntry, WindowWithTheTitleIsBroughtForwardAndNothingElseHappens) {
    platform_.existingWindow = 42;
    // Values that differ from those on the command line below, so that a parse before the window
    // search would show.
    switches_ = {"before", "", "", "kept"};
    EXPECT_EQ(Run({"/I10.0.0.1", "/S" + Root() + "s/"}), 0);
    EXPECT_EQ(platform_.calls,
              (std::vector<std::string>{"find Device SNMP Configuration", "front 42"}));
    EXPECT_EQ(switches_.InitialIp, "before");
    EXPECT_EQ(switches_.SettingsFolder, "kept");
    EXPECT_TRUE(NonEmptyFields(settings_).empty());
}

struct EntryCase {
    const char* name;
    std::vector<std::string> arguments;           // "<root>/" stands for the test's folder
    // Compared as a whole, so a field that is filled but not listed here fails the row too.
    std::map<std::string, std::string> settings;  // non-empty fields after start-up
    std::string folder;                           // SettingsFolder after start-up
    // True where no folder, or an empty one, is given and an address has to be loaded: only then
    // is the program's path asked for.
    bool asksProgramPath;
};

// Names each instance after its case (a lambda here would shadow gtest's own parameter).
struct CaseName {
    std::string operator()(const testing::TestParamInfo<EntryCase>& param) const {
        return param.param.name;
    }
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// Replaces the first "<root>/", which is 7 characters long, by a root that brings its own closing
// slash. With the root "/tmp/t/", "/S<root>/s/" becomes "/S/tmp/t/s/". Text without the mark comes
// back unchanged.
std::string Expand(const std::string& text, const std::string& root) {
    const std::size_t at = text.find("<root>/");
    return at == std::string::npos ? text : text.substr(0, at) + root + text.substr(at + 7);
}

// Joins the fixture's files and platform with the table's parameter, since ProgramEntry itself
// takes none and also serves the plain tests.
class EntryTable : public ProgramEntry, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTable, LoadsWhatTheCommandLineNames) {
    const EntryCase& c = GetParam();
    // The rows that take the default folder expect the built-in one.
    if (c.asksProgramPath && kDefaultSettingsFolder != "../../Conf/Quelm/")
        GTEST_SKIP() << "built with the default folder " << kDefaultSettingsFolder;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(Expand(argument, Root()));

    EXPECT_EQ(Run(arguments), 0);

    std::vector<std::string> calls{"find Device SNMP Configuration"};
    if (c.asksProgramPath) calls.push_back("path");
    calls.push_back("dialog");
    EXPECT_EQ(platform_.calls, calls);
    EXPECT_EQ(NonEmptyFields(settings_), c.settings);
    EXPECT_EQ(switches_.SettingsFolder, Expand(c.folder, Root()));
    EXPECT_EQ(platform_.dialogSettings, &settings_);
    EXPECT_EQ(platform_.dialogSwitches, &switches_);
}

using Fields = std::map<std::string, std::string>;

// An empty folder is replaced by the default one, while a folder of blanks counts as given and is
// kept. A blank address starts no load, so AgentIP keeps the blanks; a missing file does go
// through the load, which leaves even AgentIP empty.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, EntryTable,
    testing::Values(
        EntryCase{"NoArguments", {}, {}, "", false},
        EntryCase{"DefaultFolder",
                  {"/I10.0.0.1"},
                  Fields{{"AgentIP", "10.0.0.1"}, {"GetCommStr", "default-folder"}},
                  "<root>/a/bin/../../Conf/Quelm/",
                  true},
        EntryCase{"FolderSwitchAloneTakesDefault",
                  {"/S", "/I10.0.0.1"},
                  Fields{{"AgentIP", "10.0.0.1"}, {"GetCommStr", "default-folder"}},
                  "<root>/a/bin/../../Conf/Quelm/",
                  true},
        EntryCase{"GivenFolder",
                  {"/I10.0.0.1", "/S<root>/s/"},
                  Fields{{"AgentIP", "10.0.0.1"}, {"GetCommStr", "given-folder"}},
                  "<root>/s/",
                  false},
        EntryCase{"AddressUntrimmedInFileName",
                  {"/I 10.0.0.1", "/S<root>/s/"},
                  Fields{{"AgentIP", "10.0.0.1"}, {"GetCommStr", "leading-blank"}},
                  "<root>/s/",
                  false},
        EntryCase{"LastAddressWins",
                  {"/I10.0.0.1", "/I10.0.0.2", "/S<root>/s/"},
                  Fields{{"AgentIP", "10.0.0.2"}, {"GetCommStr", "second-address"}},
                  "<root>/s/",
                  false},
        EntryCase{"NoSeparatorAdded",
                  {"/S<root>/dev", "/I10.1.1.5"},
                  Fields{{"AgentIP", "10.1.1.5"}, {"GetCommStr", "no-separator"}},
                  "<root>/dev",
                  false},
        EntryCase{
            "MissingFileEmptiesEveryField", {"/I10.9.9.9", "/S<root>/s/"}, {}, "<root>/s/", false},
        EntryCase{"BlankFolderIsKept", {"/I10.0.0.1", "/S  "}, {}, "  ", false},
        EntryCase{"BlankAddressLoadsNothing", {"/I \t "}, Fields{{"AgentIP", " \t "}}, "", false},
        EntryCase{"BlankAddressLeavesGivenFolder",
                  {"/I ", "/S<root>/s/"},
                  Fields{{"AgentIP", " "}},
                  "<root>/s/",
                  false},
        EntryCase{"SwitchWithoutValueLoadsNothing", {"/I", "10.0.0.1"}, {}, "", false},
        EntryCase{"AddressWithSlashReadsAsMissingFile",
                  {"/I../s/10.0.0.1", "/S<root>/x/"},
                  {},
                  "<root>/x/",
                  false},
        EntryCase{"AddressWithSlashInDefaultFolder",
                  {"/I../../s/10.0.0.1"},
                  {},
                  "<root>/a/bin/../../Conf/Quelm/",
                  true}),
    CaseName());

TEST_F(ProgramEntry, FailureIsReportedAndTheExitCodeStaysZero) {
    // The expected texts of the last two rows are taken from the exceptions themselves, so the
    // test does not depend on their wording.
    const std::vector<std::pair<std::function<void()>, std::string>> failures = {
        {[] { throw std::runtime_error("dialog failed"); }, "dialog failed"},
        {[] { throw std::bad_alloc(); }, std::bad_alloc().what()},
        {[] { TextToInt("x"); }, ConvertError("x").what()},
    };
    for (const auto& [fail, message] : failures) {
        // The platform is shared by all rounds, so the calls of the round before must go first.
        platform_.calls.clear();
        platform_.failure = fail;
        EXPECT_EQ(Run({"/I10.0.0.1", "/S" + Root() + "s/"}), 0);
        EXPECT_EQ(platform_.calls, (std::vector<std::string>{"find Device SNMP Configuration",
                                                             "dialog", "report " + message}));
    }
}

// A settings file that does not fit the memory left: the guard reports it,
// the dialog does not open, and the exit code stays 0. In a child, whose
// address space is limited to a little more than it uses.
TEST_F(ProgramEntry, MemoryExhaustedByTheLoadIsReported) {
    if (test::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    {
        // Written in pieces, so that this process never holds the whole.
        std::ofstream file(root_ / "s" / "10.0.0.3.cfg", std::ios::binary);
        // The file holds one value of 12 MiB. The stream's block ends before the fork, so the text
        // is flushed and the child can read all of it.
        file << "[Program Information]\nAgentIP=10.0.0.3\nOther=";
        const std::string piece(1024 * 1024, 'v');
        for (int i = 0; i < 12; ++i) file << piece;
        file << "\n";
    }

    const test::ChildEnd end = test::RunInChild([&] {
        // If the limit cannot be set, the reason becomes the answer and shows up in the failed
        // comparison below.
        if (std::string why = test::LimitAddressSpace(6 * 1024); !why.empty()) return why;
        std::string answer =
            "exit code " + std::to_string(Run({"/I10.0.0.3", "/S" + Root() + "s/"}));
        // The child changes its own copy of platform_, which the parent never sees, so the calls
        // travel back as lines of text.
        for (const std::string& call : platform_.calls) answer += "\n" + call;
        return answer;
    });
    EXPECT_TRUE(end.exited && end.code == 0) << "the child ended with " << end.code;
    // No "dialog" line stands between the two calls: the load fails before the dialog would open.
    EXPECT_EQ(end.answer, "exit code 0\nfind Device SNMP Configuration\nreport " +
                              std::string(std::bad_alloc().what()));
}

}  // namespace
}  // namespace snmpcfg
