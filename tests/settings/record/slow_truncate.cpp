#include "slow_truncate.h"

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace snmpcfg::test {

std::atomic<int> truncateDelayMs{0};

}  // namespace snmpcfg::test

// Takes the place of the C library's ftruncate for this test program and the
// store linked into it; the kernel call itself is made directly.
extern "C" int ftruncate(int fd, off_t length) {
    if (const int delay = snmpcfg::test::truncateDelayMs.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return static_cast<int>(::syscall(SYS_ftruncate, fd, length));
}
