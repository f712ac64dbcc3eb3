#pragma once
// The one wait that a run gives the files that others hold locked. The
// first try of each file does not wait, so that a locked file holds up no
// other device; the files are tried again once nothing else can move, and
// together they wait no longer than one file would.

#include <algorithm>
#include <chrono>
#include <optional>

#include "settings/store/file_lock.h"

namespace snmpcfg::fleet {

class LockWait {
public:
    using Clock = std::chrono::steady_clock;

    // The wait of a first try.
    static constexpr std::chrono::milliseconds kFirstTry{0};

    // Starts the one wait, at its first call, and gives what is left of it.
    std::chrono::milliseconds Left() {
        if (!deadline_) deadline_ = Clock::now() + kLockWait;
        const auto left = std::max(Clock::duration::zero(), *deadline_ - Clock::now());
        return std::chrono::ceil<std::chrono::milliseconds>(left);
    }

    // Whether the wait has been had: a file still locked is then given up.
    bool Over() const { return deadline_ && Clock::now() >= *deadline_; }

private:
    std::optional<Clock::time_point> deadline_;
};

}  // namespace snmpcfg::fleet
