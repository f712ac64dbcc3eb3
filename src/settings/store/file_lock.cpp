#include "settings/store/file_lock.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "settings/store/file_error.h"

namespace snmpcfg {

std::error_code LockFile(int fd, LockKind kind, std::chrono::milliseconds wait) {
    // flock, not a POSIX record lock: it belongs to this open of the file, so
    // another descriptor of the same file in this process does not drop it.
    // A lock that does not come at once is asked for again, at growing
    // intervals, until the wait is over.
    const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (::flock(fd, operation) == 0) return {};
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return LastSystemError();
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return FileError::Locked;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace snmpcfg
