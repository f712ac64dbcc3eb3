/*
 * Checks that the default folder is the program's folder with "../../Conf/Quelm/" joined on as
 * plain text, and that ProgramPath gives the absolute path of the running executable.
 */
#include "settings/settings_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace snmpcfg {
namespace {

TEST(DefaultSettingsFolder, TwoLevelsAboveTheProgramsFolderUnresolved) {
    EXPECT_EQ(DefaultSettingsFolder("/usr/bin/snmpcfg-check"), "/usr/bin/../../Conf/Quelm/");
    EXPECT_EQ(DefaultSettingsFolder("/snmpcfg"), "/../../Conf/Quelm/");
    EXPECT_EQ(DefaultSettingsFolder(""), "../../Conf/Quelm/");
}

TEST(ProgramPath, IsTheRunningFile) {
    const std::string path = ProgramPath();
    // An empty string must stop the test, as front() on it is undefined.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "device_settings_tests");
    EXPECT_EQ(::access(path.c_str(), X_OK), 0);
}

}  // namespace
}  // namespace snmpcfg
