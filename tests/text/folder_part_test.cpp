/*
 * Checks that FolderPart keeps everything through the last '/', and gives an empty string when
 * there is no '/'.
 */
#include "text/folder_part.h"

#include <gtest/gtest.h>

namespace snmpcfg {
namespace {

TEST(FolderPart, RunsToTheLastSlash) {
    EXPECT_EQ(FolderPart("/usr/lib/snmpcfg/snmpcfg"), "/usr/lib/snmpcfg/");
    EXPECT_EQ(FolderPart("/snmpcfg"), "/");
    EXPECT_EQ(FolderPart("a/b/"), "a/b/");
    EXPECT_EQ(FolderPart("D:\\Dev\\snmpcfg"), "");
    EXPECT_EQ(FolderPart(""), "");
}

}  // namespace
}  // namespace snmpcfg
