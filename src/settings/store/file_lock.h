#pragma once
// Advisory locks that keep the saves and loads of one settings file by these
// programs apart: a save holds the file locked from its read to its last
// write, so that two saves never interleave, and a load never sees half of
// a rewrite in place.

#include <chrono>
#include <system_error>

namespace snmpcfg {

enum class LockKind { Shared, Exclusive };

// How long a save or a load waits for another one to let the file go. A
// lock held longer (another user who may open the file can hold one for
// ever) fails the call instead of hanging the program.
inline constexpr std::chrono::seconds kLockWait{10};

// Locks the open file, waiting at most `wait`; FileError::Locked when it
// stays locked. The lock goes with the last descriptor of that open.
std::error_code LockFile(int fd, LockKind kind, std::chrono::milliseconds wait = kLockWait);

}  // namespace snmpcfg
