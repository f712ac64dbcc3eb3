// OK on a settings folder whose power is cut at each request of the save
// that changes or flushes something, through the form and the real store:
// afterwards the file holds the whole old record or the whole new one, and
// the new one wherever OK closed the window; a second OK finishes the job
// and leaves no temporary file. And a flush that fails is a failed save.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dialog/configuration.h"
#include "dialog/startup_switches.h"
#include "support/fake_clock.h"
#include "support/file_fixture.h"
#include "support/form_fixture.h"
#include "support/power_cut_disk.h"
#include "support/temp_folder.h"

namespace snmpcfg {
namespace {

namespace fs = std::filesystem;
using test::PowerCutDisk;
using test::ReadBytes;
using test::WriteBytes;

const std::string kAddress = "10.0.0.1";
const std::string kFile = kAddress + ".cfg";
const std::string kOldRecord =
    "[Program Information]\nAgentIP=10.0.0.1\nAgentPort=7\nVersion=1\n"
    "AuthProtocol=0\nPrivProtocol=0\nSecurityLevel=0\n";

struct Pressed {
    int closes = 0;
    std::vector<std::string> messages;
    std::vector<std::string> reasons;
};

// The dialog opened on the folder's file, and OK pressed.
Pressed PressOk(const fs::path& folder) {
    DeviceSettings settings;
    StartupSwitches switches;
    switches.InitialIp = kAddress;
    switches.SettingsFolder = folder.string() + "/";
    test::RecordingHost host;
    test::FakeClock clock;
    TConfigForm form(settings, switches, host, clock);
    form.FormCreate(form);
    form.BitBtn1Click(form);
    return {host.closes, host.messages, host.reasons};
}

class PowerCutSave : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = test::PowerCutDiskMissing(); !why.empty()) GTEST_SKIP() << why;
    }

    // A backing folder that holds the old record only.
    fs::path Fresh() {
        fs::remove_all(backing_);
        fs::create_directories(backing_);
        WriteBytes(backing_ / kFile, kOldRecord);
        return backing_;
    }

    // The backing folder's names other than the file's.
    std::vector<std::string> Others() const {
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(backing_)) {
            if (entry.path().filename() != kFile) others.push_back(entry.path().filename());
        }
        return others;
    }

    test::TempFolder root_;
    fs::path backing_ = root_.Path() / "backing";
    fs::path point_ = root_.Path() / "mount";
};

TEST_F(PowerCutSave, FolderFlushThatFailsFailsTheSave) {
    Fresh();
    PowerCutDisk disk(backing_, point_, {.after = {}, .keepSeed = {}, .failFolderFlush = true});
    ASSERT_EQ(disk.Why(), "");
    const Pressed pressed = PressOk(point_);
    EXPECT_EQ(pressed.closes, 0) << "the window closed on a save that may not survive";
    EXPECT_THAT(pressed.messages, ::testing::ElementsAre("Setup Failure!"));
    EXPECT_THAT(pressed.reasons,
                ::testing::ElementsAre((point_ / kFile).string() + ": " + std::strerror(EIO)));
}

TEST_F(PowerCutSave, EveryCrashPointLeavesAWholeRecordAndKeepsWhatOkConfirmed) {
    Fresh();
    std::string newRecord;
    long long boundaries = 0;
    {
        PowerCutDisk disk(backing_, point_);
        ASSERT_EQ(disk.Why(), "");
        ASSERT_EQ(PressOk(point_).closes, 1);
        boundaries = disk.Cut()["boundaries"];
        newRecord = ReadBytes(backing_ / kFile);
    }
    ASSERT_NE(newRecord, kOldRecord) << "a save with no cut lost its record";
    ASSERT_GE(boundaries, 4) << "a save makes a file, writes, renames and flushes";
    int points = 0, confirmed = 0;
    for (long long at = 0; at <= boundaries; ++at) {
        // Nothing unflushed kept, and a random half of it kept.
        for (const std::optional<unsigned> keep :
             {std::optional<unsigned>(), std::optional<unsigned>(static_cast<unsigned>(at))}) {
            SCOPED_TRACE("power cut after " + std::to_string(at) + " of " +
                         std::to_string(boundaries) + (keep ? ", half kept" : ""));
            Fresh();
            Pressed pressed;
            {
                PowerCutDisk disk(backing_, point_,
                                  {static_cast<unsigned long long>(at), keep, false});
                ASSERT_EQ(disk.Why(), "");
                pressed = PressOk(point_);
            }
            ++points;
            const std::string after = ReadBytes(backing_ / kFile);
            EXPECT_TRUE(after == kOldRecord || after == newRecord) << "torn:\n" << after;
            if (pressed.closes == 1) {
                ++confirmed;
                EXPECT_EQ(after, newRecord) << "OK closed the window, and the record was lost";
            } else {
                EXPECT_THAT(pressed.messages, ::testing::ElementsAre("Setup Failure!"));
            }
            // What the cut left, a later OK clears away.
            EXPECT_EQ(PressOk(backing_).closes, 1);
            EXPECT_EQ(ReadBytes(backing_ / kFile), newRecord);
            EXPECT_EQ(Others(), std::vector<std::string>{});
        }
    }
    std::cout << boundaries << " boundaries, " << points << " crash points, " << confirmed
              << " of them after OK had closed the window\n";
}

}  // namespace
}  // namespace snmpcfg
