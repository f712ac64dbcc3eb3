// The lock that keeps saves and loads of one file apart: which locks wait
// for which, and that a wait ends with a reason instead of hanging.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "settings/store/descriptor.h"
#include "settings/store/file_error.h"
#include "settings/store/file_lock.h"
#include "support/file_fixture.h"

namespace snmpcfg {
namespace {

struct LockCase {
    const char* name;
    std::optional<LockKind> held;  // what another open of the file holds
    LockKind wanted;
    bool waits;  // the lock is not had within the wait
};

TEST(FileLock, ExclusiveLocksWaitForAnyOtherAndSharedOnesForExclusiveOnly) {
    const std::vector<LockCase> cases = {
        {"shared on a free file", std::nullopt, LockKind::Shared, false},
        {"exclusive on a free file", std::nullopt, LockKind::Exclusive, false},
        {"shared beside shared", LockKind::Shared, LockKind::Shared, false},
        {"exclusive beside shared", LockKind::Shared, LockKind::Exclusive, true},
        {"shared beside exclusive", LockKind::Exclusive, LockKind::Shared, true},
        {"exclusive beside exclusive", LockKind::Exclusive, LockKind::Exclusive, true},
    };
    test::TempFolder folder;
    const auto file = folder.Path() / "10.0.0.1.cfg";
    test::WriteBytes(file, "[Program Information]\n");
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two opens of one file: flock locks belong to an open, so they meet
        // within one process as between two.
        const Descriptor other(::open(file.c_str(), O_RDWR | O_CLOEXEC));
        const Descriptor mine(::open(file.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(other.Valid() && mine.Valid()) << std::strerror(errno);
        if (c.held) {
            ASSERT_EQ(LockFile(other.Get(), *c.held), std::error_code());
        }
        const std::error_code got = LockFile(mine.Get(), c.wanted, std::chrono::milliseconds(50));
        EXPECT_EQ(got, c.waits ? std::error_code(FileError::Locked) : std::error_code());
        if (c.waits) {
            EXPECT_EQ(got.message(), "Another save holds the file locked");
        }
    }
}

}  // namespace
}  // namespace snmpcfg
