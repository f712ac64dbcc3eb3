/*
 * Tests the folder of settings files from two sides: AddressesInFolder, which lists the addresses
 * it has files for, and LoadSettingsOf, which reads the file of one address. A missing folder is
 * thrown as std::system_error, while trouble with a single address comes back as a FileProblem
 * value. Each test works on real files in a temporary folder of its own.
 */
#include "fleet/device_list.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace snmpcfg::fleet {
namespace {

class DeviceList : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("device_list_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before the code under test opens the file.
        std::ofstream(folder_ / name) << text;
    }
    // Ends in a slash because the expected messages append the file name directly.
    std::string Folder() const { return folder_.string() + "/"; }

    std::filesystem::path folder_;
};

TEST_F(DeviceList, AllListsConfigFilesWithAddressesInNumericOrder) {
    for (const char* name : {"10.0.0.10.cfg", "10.0.0.9.cfg", "2.0.0.1.cfg", "zeta.cfg",
                             "alpha.cfg", "notes.txt", ".cfg", "10.0.0.1.cfg.bak"}) {
        Write(name, "");
    }
    // The ending fits, but a directory is not a settings file and must stay off the list.
    std::filesystem::create_directory(folder_ / "sub.cfg");
    EXPECT_EQ(AddressesInFolder(Folder()),
              (std::vector<std::string>{"2.0.0.1", "10.0.0.9", "10.0.0.10", "alpha", "zeta"}));
}

TEST_F(DeviceList, MissingFolderIsAnError) {
    EXPECT_THROW(AddressesInFolder(Folder() + "absent/"), std::system_error);
}

TEST_F(DeviceList, FileProblemsAreToldAndSettingsComeFromTheStore) {
    Write("10.0.0.1.cfg", "[Program Information]\nAgentIP= 10.0.0.1 \nVersion=1\nGetCommStr=abc\n");
    // Opening a directory as a file gives a read error even for root, which permission bits would
    // not stop.
    std::filesystem::create_directory(folder_ / "10.0.0.2.cfg");

    const auto loaded = LoadSettingsOf(Folder(), "10.0.0.1");
    ASSERT_TRUE(std::holds_alternative<DeviceSettings>(loaded));
    EXPECT_EQ(std::get<DeviceSettings>(loaded).AgentIP, "10.0.0.1");
    EXPECT_EQ(std::get<DeviceSettings>(loaded).GetCommStr, "abc");

    const std::pair<const char*, std::string> problems[] = {
        {"10.0.0.3", "no settings file " + Folder() + "10.0.0.3.cfg"},
        {"10.0.0.2", "cannot read the settings file " + Folder() + "10.0.0.2.cfg: Is a directory"},
        {"../10.0.0.1", "the address holds \"/\" and names no settings file"},
    };
    for (const auto& [address, reason] : problems) {
        const auto problem = LoadSettingsOf(Folder(), address);
        ASSERT_TRUE(std::holds_alternative<FileProblem>(problem)) << address;
        EXPECT_EQ(std::get<FileProblem>(problem).reason, reason);
    }
}

}  // namespace
}  // namespace snmpcfg::fleet
