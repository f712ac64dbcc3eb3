/*
 * Checks loading, saving and stamping of a DeviceSettings record and the naming of its file. The
 * file tests work in a fresh folder each; most hold the load or the save against spelled-out
 * bytes, so that the two cannot merely agree with each other. One test forks a process that keeps
 * saving while loads run. The stamp tests set a locale and feed fixed clock readings, and the last
 * test reads the real clock under a changed TZ and puts the zone back.
 */
#include "settings/record/device_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sys/wait.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <vector>

#include "locale_scope.h"
#include "settings/record/profile_file.h"
#include "settings/store/file_error.h"
#include "support/fake_clock.h"
#include "support/file_fixture.h"
#include "support/temp_folder.h"

namespace snmpcfg {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// The fields in file order, spelled out so that the key table is checked
// against the record rather than against itself.
std::vector<std::string> Fields(const DeviceSettings& s) {
    return {s.AgentIP,         s.AgentPort,     s.Version,      s.SecurityName,
            s.AuthPassword,    s.PrivPassword,  s.AuthProtocol, s.PrivProtocol,
            s.ContextEngineID, s.SecurityLevel, s.ContextName,  s.GetCommStr,
            s.SetCommStr,      s.UpdateDate,    s.UpdateTime,   s.SecurityModel};
}

DeviceSettings FilledWith(const std::string& text) {
    DeviceSettings settings;
    // Sets each field through the member pointer in the key table. Load tests start from such a
    // filled record, so a load that skips a field leaves the old text behind and fails the
    // comparison.
    for (const SettingsKey& key : kSettingsKeys) settings.*key.field = text;
    return settings;
}

DeviceSettings Snmpv3Settings() {
    DeviceSettings s;
    s.AgentIP = "10.1.2.3";
    s.AgentPort = "161";
    s.Version = "3";
    s.SecurityName = "operator";
    s.AuthPassword = "auth secret";
    // The quotes belong to the value: the file text below holds them too, so neither save nor load
    // may strip them.
    s.PrivPassword = "\"priv\"";
    s.AuthProtocol = "2";
    s.PrivProtocol = "1";
    s.ContextEngineID = "80001f8880";
    s.SecurityLevel = "2";
    s.ContextName = "ctx";
    s.GetCommStr = "public";
    s.SetCommStr = "private";
    s.UpdateDate = "5/2/03";
    s.UpdateTime = "3:04:05 pm";
    s.SecurityModel = "3";
    return s;
}

// Serves both as the expected result of a save and as the input of a load. The last line has to
// end in a line feed, because a loop further down relies on it.
constexpr const char* kSnmpv3File =
    "[Program Information]\n"
    "AgentIP=10.1.2.3\n"
    "AgentPort=161\n"
    "Version=3\n"
    "SecurityName=operator\n"
    "AuthPassword=auth secret\n"
    "PrivPassword=\"priv\"\n"
    "AuthProtocol=2\n"
    "PrivProtocol=1\n"
    "ContextEngineID=80001f8880\n"
    "SecurityLevel=2\n"
    "ContextName=ctx\n"
    "GetCommStr=public\n"
    "SetCommStr=private\n"
    "UpdateDate=5/2/03\n"
    "UpdateTime=3:04:05 pm\n"
    "SecurityModel=3\n";

// Nothing selected in the lists and the version buttons, every text empty.
DeviceSettings NothingChosenSettings() {
    DeviceSettings s;
    s.Version = "-1";
    s.AuthProtocol = "-1";
    s.PrivProtocol = "-1";
    s.SecurityLevel = "-1";
    return s;
}

constexpr const char* kNothingChosenFile =
    "[Program Information]\n"
    "AgentIP=\n"
    "AgentPort=\n"
    "Version=-1\n"
    "SecurityName=\n"
    "AuthPassword=\n"
    "PrivPassword=\n"
    "AuthProtocol=-1\n"
    "PrivProtocol=-1\n"
    "ContextEngineID=\n"
    "SecurityLevel=-1\n"
    "ContextName=\n"
    "GetCommStr=\n"
    "SetCommStr=\n"
    "UpdateDate=\n"
    "UpdateTime=\n"
    "SecurityModel=\n";

class SettingsFileTest : public testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    test::TempFolder temp_;
    // Refers into temp_, so it has to be declared after it: members are initialised in order of
    // declaration.
    const fs::path& folder_ = temp_.Path();
};

TEST_F(SettingsFileTest, LoadOfMissingFileEmptiesEveryField) {
    DeviceSettings settings = FilledWith("old");
    const std::string path = PathOf("10.0.0.1.cfg");
    LoadDeviceSettings(settings, path);
    EXPECT_EQ(Fields(settings), Fields(DeviceSettings{}));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SettingsFileTest, LoadTakesEachKeyOfTheSectionIntoItsField) {
    const std::string path = PathOf("10.1.2.3.cfg");
    WriteBytes(path, kSnmpv3File);
    DeviceSettings settings = FilledWith("old");
    LoadDeviceSettings(settings, path);
    EXPECT_EQ(Fields(settings), Fields(Snmpv3Settings()));
}

TEST_F(SettingsFileTest, LoadGivesEmptyTextForWhatTheSectionLacks) {
    const std::string path = PathOf("10.1.2.3.cfg");
    // Version stands only in the section before and GetCommStr only in the one after, so both must
    // load as empty. Blanks and tabs around a value go, while the space inside "two words" stays.
    WriteBytes(path,
               "[Other]\n"
               "Version=1\n"
               "[Program Information]\n"
               "AgentIP= \t10.1.2.3\t \n"
               "SecurityName=\n"
               "ContextName=  two words  \n"
               "[Later]\n"
               "GetCommStr=public\n");
    DeviceSettings settings = FilledWith("old");
    LoadDeviceSettings(settings, path);

    DeviceSettings expected;
    expected.AgentIP = "10.1.2.3";
    expected.ContextName = "two words";
    EXPECT_EQ(Fields(settings), Fields(expected));
}

struct SaveCase {
    // Also becomes the end of the test name, so it may hold only letters, digits and underscores
    // and must differ between cases.
    const char* name;
    DeviceSettings settings;
    const char* file;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

// Takes the parameter interface rather than TestWithParam, which would bring in a second
// testing::Test base beside that of SettingsFileTest.
class SaveIntoNewFile : public SettingsFileTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveIntoNewFile, WritesSectionLineAndSixteenKeysInOrder) {
    const std::string path = PathOf("10.1.2.3.cfg");
    SaveDeviceSettings(GetParam().settings, path);
    EXPECT_EQ(ReadBytes(path), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Records, SaveIntoNewFile,
                         testing::Values(SaveCase{"Snmpv3", Snmpv3Settings(), kSnmpv3File},
                                         SaveCase{"NothingChosen", NothingChosenSettings(),
                                                  kNothingChosenFile}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(SettingsFileTest, SaveIntoExistingFileReplacesKeysInPlaceAndKeepsTheRest) {
    const std::string path = PathOf("10.1.2.3.cfg");
    // The section holds two of the sixteen keys, in reverse order and with a foreign key between
    // them. Both must be replaced where they stand, and the AgentIP in [Before] must not change.
    WriteBytes(path,
               "[Before]\n"
               "AgentIP=1.1.1.1\n"
               "\n"
               "[Program Information]\n"
               "AgentPort=99\n"
               "Extra=keep\n"
               "AgentIP=1.1.1.1\n"
               "[After]\n"
               "y=2\n");
    SaveDeviceSettings(Snmpv3Settings(), path);

    std::string expected =
        "[Before]\n"
        "AgentIP=1.1.1.1\n"
        "\n"
        "[Program Information]\n"
        "AgentPort=161\n"
        "Extra=keep\n"
        "AgentIP=10.1.2.3\n";
    // The keys that the section lacked follow its last line, in key order.
    const std::string all = kSnmpv3File;
    // AgentIP and AgentPort come first in the full text, so from Version= on it holds just the
    // fourteen missing lines.
    expected += all.substr(all.find("Version="));
    expected += "[After]\ny=2\n";
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(SettingsFileTest, SaveIntoMissingFolderFailsNamingTheFileAndWritesNothing) {
    const fs::path missing = folder_ / "missing";
    const std::string path = (missing / "10.1.2.3.cfg").string();
    try {
        SaveDeviceSettings(Snmpv3Settings(), path);
        ADD_FAILURE() << "the save did not fail";
    } catch (const SettingsFileError& failure) {
        EXPECT_EQ(std::string(failure.what()), path + ": " + std::strerror(ENOENT));
        EXPECT_EQ(failure.Path(), path);
        EXPECT_EQ(failure.Reason(), std::errc::no_such_file_or_directory);
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(SettingsFileTest, SaveOfTheRecordTheFileHoldsLeavesTheFileUntouched) {
    const std::string path = PathOf("10.1.2.3.cfg");
    // Other spellings and blanks that the save must not normalise.
    std::string content = "; kept\r\n[program information]\r\n";
    const std::string all = kSnmpv3File;
    // Copies the key lines with CRLF ends. The section line has 21 characters, so the copy starts
    // at 22; the first key line ends at 38 and the next starts at 39. If the last line had no line
    // feed, find would return npos, end + 1 would wrap to 0 and the loop would start over without
    // end.
    for (std::size_t at = all.find('\n') + 1; at < all.size();) {
        const std::size_t end = all.find('\n', at);
        content += all.substr(at, end - at) + "\r\n";
        at = end + 1;
    }
    WriteBytes(path, content);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    SaveDeviceSettings(Snmpv3Settings(), path);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A file put in place by rename would have a new inode, and a write into the old one a new
    // modification time. The byte comparison alone would miss a rewrite with equal content.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadBytes(path), content);
}

// The load takes every key from one read, with the same results as a read of
// each key on its own.
TEST_F(SettingsFileTest, LoadGivesWhatEachKeyReadOnItsOwnGives) {
    const std::string big(5000, 'v');
    // Covers a byte-order mark with CR line ends, section names in other case and with blanks, a
    // section line without its bracket or with text behind it, a very long value and a repeated
    // section. No results are spelled out: both ways of reading only have to agree.
    const std::vector<std::string> files = {
        "",
        kSnmpv3File,
        "\xEF\xBB\xBF[ program INFORMATION ]\rAgentIP = a \rVersion=\r[Program "
        "Information]\rAgentPort=2\r",
        "AgentIP=top\n[Program Information\nAgentPort=7\n[Program Information]junk\nagentport= 8\n",
        "[Program Information]\nAgentIP=" + big +
            "\nAgentPort=\x01\x02\nVersion=a\0b\nSecurityName",
        "[Other]\nAgentIP=no\n[Program Information]\n\n\nContextName=\t x \t\n[Program "
        "Information]\nGetCommStr=no\n",
    };
    for (const std::string& content : files) {
        SCOPED_TRACE(testing::PrintToString(content.substr(0, 60)));
        const std::string path = PathOf("10.1.2.3.cfg");
        WriteBytes(path, content);
        DeviceSettings loaded = FilledWith("old");
        LoadDeviceSettings(loaded, path);
        const ProfileFile file(path);
        for (const SettingsKey& key : kSettingsKeys) {
            EXPECT_EQ(loaded.*key.field,
                      file.ReadString(std::string(kSettingsSection), std::string(key.name), ""))
                << key.name;
        }
    }
}

// Another program replaces the file, now with one record and now with the
// other, while loads run: each load gives one of the two whole.
TEST_F(SettingsFileTest, LoadDuringAnotherProgramsSavesGivesOneWholeRecord) {
    const std::string path = PathOf("10.1.2.3.cfg");
    DeviceSettings first = FilledWith("first");
    DeviceSettings second = FilledWith("second");
    // Saved before the fork so that even the first load finds a whole record.
    SaveDeviceSettings(first, path);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (;;) {
            SaveDeviceSettings(second, path);
            SaveDeviceSettings(first, path);
        }
    }
    int firsts = 0;
    int seconds = 0;
    // Stops at the first failure but still runs on to the kill below. An early return from here
    // would leave the child saving for ever.
    for (int i = 0; i < 2000 && !HasFailure(); ++i) {
        DeviceSettings loaded;
        LoadDeviceSettings(loaded, path);
        const std::vector<std::string> fields = Fields(loaded);
        if (fields == Fields(first)) {
            ++firsts;
        } else {
            // Every field of a record holds the same word, so a mix of two saves, or an empty
            // load, equals neither record.
            EXPECT_EQ(fields, Fields(second)) << "load " << i;
            ++seconds;
        }
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    // The counts are only printed, since they depend on scheduling. By now the child has been
    // killed and waited for, so it cannot write into the folder while the fixture removes it.
    std::cout << firsts << " loads found the first record, " << seconds << " the second\n";
}

TEST(SettingsFilePath, JoinsFolderAddressAndExtensionAsTheyAre) {
    struct Case {
        const char* folder;
        const char* address;
        const char* path;
    };
    // The parts are joined as plain text. No separator is added, so a folder without a final slash
    // runs into the address, as in /tmp/cfg10.0.0.1.cfg; no blank is trimmed and no ".." resolved.
    const Case cases[] = {
        {"/tmp/cfg/", "10.0.0.1", "/tmp/cfg/10.0.0.1.cfg"},
        {"/tmp/cfg", "10.0.0.1", "/tmp/cfg10.0.0.1.cfg"},
        {"/opt/app/../../Conf/Quelm/", "10.1.2.3", "/opt/app/../../Conf/Quelm/10.1.2.3.cfg"},
        {"", "10.0.0.1", "10.0.0.1.cfg"},
        {"/tmp/cfg/", " 10.0.0.1 ", "/tmp/cfg/ 10.0.0.1 .cfg"},
        {"/tmp/cfg/", "", "/tmp/cfg/.cfg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsFilePath(c.folder, c.address), c.path) << c.folder << " + " << c.address;
    }
}

TEST(AddressNamesSettingsFile, RefusesAnAddressThatHoldsAFolderSeparator) {
    // Only a slash counts. The address ".." passes because the extension turns it into the file
    // name "...cfg", and a backslash is an ordinary character in POSIX file names.
    for (const char* address : {"10.0.0.1", "", "..", "10.0.0.1\\x", " 10.0.0.1 "}) {
        EXPECT_TRUE(AddressNamesSettingsFile(address)) << address;
    }
    for (const char* address : {"../../etc/x", "/etc/passwd", "10.0.0.1/", "a/b"}) {
        EXPECT_FALSE(AddressNamesSettingsFile(address)) << address;
    }
}

struct StampCase {
    const char* locale;
    LocalDateTime first;
    LocalDateTime second;
    const char* date;
    const char* time;
};

void PrintTo(const StampCase& c, std::ostream* out) {
    *out << c.locale << " " << c.date << " " << c.time;
}

class Stamps : public testing::TestWithParam<StampCase> {};

TEST_P(Stamps, ReadTheDateFirstAndTheTimeSecond) {
    const StampCase& c = GetParam();
    const LocaleScope scope(c.locale);
    DeviceSettings settings = FilledWith("kept");
    // The clock hands out first, then second. Were the time read before the date, the midnight
    // cases would show the wrong pair.
    const test::FakeClock clock({c.first, c.second});
    StampDeviceSettings(settings, clock);

    DeviceSettings expected = FilledWith("kept");
    // The stamp sets this field too, whatever it held; the other thirteen must keep their text.
    expected.SecurityModel = "3";
    expected.UpdateDate = c.date;
    expected.UpdateTime = c.time;
    EXPECT_EQ(Fields(settings), Fields(expected));
    EXPECT_EQ(clock.Calls(), 2u);
}

constexpr LocalDateTime kAfternoon{2003, 5, 2, 5, 15, 4, 5};
constexpr LocalDateTime kJustBeforeMidnight{2003, 5, 2, 5, 23, 59, 59};
constexpr LocalDateTime kMidnight{2003, 5, 3, 6, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Readings, Stamps,
    testing::Values(StampCase{"C", kAfternoon, kAfternoon, "5/2/03", "3:04:05 pm"},
                    // The date of one day goes with the time just after midnight.
                    StampCase{"C", kJustBeforeMidnight, kMidnight, "5/2/03", "12:00:00 am"},
                    StampCase{"de_DE.UTF-8", kJustBeforeMidnight, kMidnight, "02.05.2003",
                              "00:00:00"}));

TEST(SystemClock, ReadsLocalTime) {
    // A zone fourteen hours east of UTC tells local time from UTC at any hour.
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    // POSIX counts the offset westward from UTC, hence the minus sign for a zone in the east.
    setenv("TZ", "XYZ-14", 1);
    tzset();

    bool compared = false;
    for (int attempt = 0; attempt < 3 && !compared; ++attempt) {
        // The clock under test is read between two looks at the time: if both give the same
        // second, the reading belongs to it.
        const std::time_t before = std::time(nullptr);
        const LocalDateTime now = SystemClock().Now();
        if (std::time(nullptr) != before) continue;  // a second went by: read again
        std::tm local{};
        // Adding 14 * 3600 = 50400 seconds and converting as UTC gives the expected local time
        // without using the zone setting under test.
        const std::time_t shifted = before + 14 * 3600;
        gmtime_r(&shifted, &local);
        EXPECT_EQ(now.year, local.tm_year + 1900);
        EXPECT_EQ(now.month, local.tm_mon + 1);
        EXPECT_EQ(now.day, local.tm_mday);
        EXPECT_EQ(now.weekday, local.tm_wday);
        EXPECT_EQ(now.hour, local.tm_hour);
        EXPECT_EQ(now.minute, local.tm_min);
        EXPECT_EQ(now.second, local.tm_sec);
        compared = true;
    }
    // Without this, three attempts that each crossed a second would pass with nothing compared.
    EXPECT_TRUE(compared);

    if (previous != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        // An empty TZ is not the same as none, so a variable that was unset has to be removed
        // again.
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
}  // namespace snmpcfg
