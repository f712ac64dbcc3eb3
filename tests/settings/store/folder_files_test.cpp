// Files read through a folder found once: what each kind of name gives, that
// a file read for a save stays locked until it is let go, and that a file
// mounted over a name is still checked where it lives.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "settings/store/file_error.h"
#include "settings/store/file_lock.h"
#include "settings/store/folder_files.h"
#include "support/file_fixture.h"

namespace snmpcfg {
namespace {

constexpr const char* kRecord = "[Program Information]\nAgentPort=161\n";

struct NameCase {
    const char* name;
    std::error_code error;
    std::string bytes;
    bool newFile;  // a save would make the file
};

TEST(FolderFiles, EachKindOfNameGivesWhatAPathGives) {
    test::TempFolder folder;
    test::TempFolder elsewhere;
    test::WriteBytes(folder.Path() / "plain.cfg", kRecord);
    // Port 162 here against 161 in plain.cfg shows that reading link.cfg gives the target's bytes.
    test::WriteBytes(elsewhere.Path() / "target.cfg", "[Program Information]\nAgentPort=162\n");
    ASSERT_EQ(
        ::symlink((elsewhere.Path() / "target.cfg").c_str(), (folder.Path() / "link.cfg").c_str()),
        0);
    ASSERT_EQ(::symlink("/proc/self/status", (folder.Path() / "pseudo.cfg").c_str()), 0);
    // A blocking read-only open of a FIFO waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo((folder.Path() / "fifo.cfg").c_str(), 0600), 0);
    // missing.cfg and no-folder/x.cfg give the same error, yet only the first counts as a new
    // file, because its folder exists.
    const std::vector<NameCase> cases = {
        {"plain.cfg", {}, kRecord, false},
        {"link.cfg", {}, "[Program Information]\nAgentPort=162\n", false},
        {"missing.cfg", std::make_error_code(std::errc::no_such_file_or_directory), "", true},
        {"no-folder/x.cfg", std::make_error_code(std::errc::no_such_file_or_directory), "", false},
        {"fifo.cfg", FileError::NotRegularFile, "", false},
        {"pseudo.cfg", FileError::PseudoFile, "", false},
    };
    const FolderFiles files(folder.Path().string() + "/");
    for (const NameCase& c : cases) {
        for (const Access access : {Access::Read, Access::ReadWrite}) {
            SCOPED_TRACE(std::string(c.name) + (access == Access::Read ? " read" : " for a save"));
            // Made anew for each pass, so that no bytes or lock from the read before can affect
            // this one.
            HeldFile held;
            const std::error_code error = files.Read(c.name, access, held);
            EXPECT_EQ(error, c.error) << error.message();
            // The path is filled in on failure too, and for link.cfg it is the link's name, not
            // the target's.
            EXPECT_EQ(held.path, folder.Path().string() + "/" + c.name);
            if (!error) {
                EXPECT_EQ(held.bytes, c.bytes);
            }
            EXPECT_EQ(NewFileAt(held, error), c.newFile);
        }
    }
}

TEST(FolderFiles, AFileReadForASaveStaysLockedUntilItIsLetGo) {
    test::TempFolder folder;
    const auto path = folder.Path() / "10.0.0.1.cfg";
    test::WriteBytes(path, kRecord);
    const FolderFiles files(folder.Path().string() + "/");
    // A separate open of the file, since flock locks belong to an open and so conflict even within
    // one process.
    const Descriptor other(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(other.Valid());
    {
        HeldFile held;
        ASSERT_FALSE(files.Read("10.0.0.1.cfg", Access::ReadWrite, held));
        // A shared lock is refused only beside an exclusive one, so this shows which kind the
        // ReadWrite read took.
        EXPECT_EQ(LockFile(other.Get(), LockKind::Shared, std::chrono::milliseconds(20)),
                  std::error_code(FileError::Locked));
    }
    // The inner block has ended and destroyed held, which lets the lock go, so the same request
    // now succeeds.
    EXPECT_FALSE(LockFile(other.Get(), LockKind::Shared, std::chrono::milliseconds(20)));
}

TEST(FolderFiles, AFileMountedOverANameIsCheckedWhereItLives) {
    test::TempFolder folder;
    const auto path = folder.Path() / "10.0.0.1.cfg";
    test::WriteBytes(path, kRecord);
    // Bind mounts need privileges that an ordinary user lacks, so a refusal skips the test instead
    // of failing it.
    if (::mount("/proc/self/status", path.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    const FolderFiles files(folder.Path().string() + "/");
    HeldFile held;
    // EXPECT rather than ASSERT, so that a mismatch still reaches the unmount below.
    EXPECT_EQ(files.Read("10.0.0.1.cfg", Access::Read, held),
              std::error_code(FileError::PseudoFile));
    // Lets go of whatever the read held before the unmount. The mount must be gone before the
    // folder is cleared, as a name that is a mount point cannot be unlinked.
    held = HeldFile{};
    ASSERT_EQ(::umount2(path.c_str(), MNT_DETACH), 0) << std::strerror(errno);
}

}  // namespace
}  // namespace snmpcfg
