/*
 * Checks how the default folder is built from the program's path and a configured folder, how the
 * help text words it, and that ProgramPath names the running executable.
 */
#include "settings/record/settings_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace snmpcfg {
namespace {

// A relative folder (the built-in one) follows the program's folder; an
// absolute one, as a packager may configure, stands as it is.
TEST(DefaultSettingsFolder, RelativeBesideTheProgramAbsoluteAsItStands) {
    struct Case {
        std::string_view program, folder, expected, helpText;
    };
    // The program's path counts up to its last slash: "/snmpcfg" leaves "/", giving
    // "/../../Conf/Quelm/", with the ".." parts kept as text. An empty path adds nothing, so the
    // folder stays relative.
    const Case cases[] = {
        {"/usr/bin/snmpcfg", "../../Conf/Quelm/", "/usr/bin/../../Conf/Quelm/",
         "../../Conf/Quelm/ beside the program"},
        {"/snmpcfg", "../../Conf/Quelm/", "/../../Conf/Quelm/",
         "../../Conf/Quelm/ beside the program"},
        {"", "../../Conf/Quelm/", "../../Conf/Quelm/", "../../Conf/Quelm/ beside the program"},
        {"/usr/bin/snmpcfg", "conf/", "/usr/bin/conf/", "conf/ beside the program"},
        {"/usr/bin/snmpcfg", "/var/lib/snmpcfg/", "/var/lib/snmpcfg/", "/var/lib/snmpcfg/"},
        {"", "/var/lib/snmpcfg/", "/var/lib/snmpcfg/", "/var/lib/snmpcfg/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " with " + std::string(c.folder));
        EXPECT_EQ(DefaultSettingsFolder(c.program, c.folder), c.expected);
        EXPECT_EQ(DefaultSettingsFolderText(c.folder), c.helpText);
    }
}

TEST(ProgramPath, IsTheRunningFile) {
    const std::string path = ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // The expected name is this test executable's own file name, so renaming the executable means
    // changing it here too.
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "device_settings_tests");
    EXPECT_EQ(::access(path.c_str(), X_OK), 0);
}

}  // namespace
}  // namespace snmpcfg
