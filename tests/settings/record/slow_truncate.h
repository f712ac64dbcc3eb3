#pragma once
// A delay before every ftruncate of this process, for the tests that make
// two saves overlap: a rewrite in place truncates the file after it wrote the
// new record over the old one, so a delay there holds the file half
// rewritten for that long, as a slow disk or a busy machine might.

#include <atomic>

namespace snmpcfg::test {

// Milliseconds; 0, as it starts, for no delay.
extern std::atomic<int> truncateDelayMs;

}  // namespace snmpcfg::test
