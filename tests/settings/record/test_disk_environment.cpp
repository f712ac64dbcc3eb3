// With SNMPCFG_TEST_DISK=xfs or btrfs, every test of the program runs on a
// file system of that kind: an image on a loop device, mounted in a mount
// namespace of the program alone, becomes the temporary folder (TMPDIR)
// that each test makes its folder in. CMake registers the program's tests
// once for each kind.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/loop_disk.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

namespace snmpcfg::test {
namespace {

class TestDisk : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string kind = TestDiskKind();
        if (kind.empty()) return;
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a " << kind << " image needs root";
        if (std::string why = OwnMountNamespace(); !why.empty())
            GTEST_SKIP() << "no mount namespace of its own here: " << why;
        image_ = std::make_unique<TempFolder>(ImageFolder());
        point_ = image_->Path() / "disk";
        ASSERT_EQ(MountLoopDisk(kind, image_->Path() / "image", point_, false), "");
        // As /tmp is: every user reaches it and may make a folder there.
        ASSERT_EQ(::chmod(image_->Path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(point_.c_str(), 01777), 0);
        ::setenv("TMPDIR", point_.c_str(), 1);
    }

    void TearDown() override {
        if (image_) ::umount2(point_.c_str(), MNT_DETACH);
        image_.reset();
    }

private:
    std::unique_ptr<TempFolder> image_;
    std::filesystem::path point_;
};

[[maybe_unused]] ::testing::Environment* const kTestDisk =
    ::testing::AddGlobalTestEnvironment(new TestDisk);

}  // namespace
}  // namespace snmpcfg::test
