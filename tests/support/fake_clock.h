#pragma once
// A clock that reads what a test says, so that stamps can be pinned: the same
// moment always, or given readings one by one (the last one repeated), or,
// with no readings at all, a failure at every reading.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "settings/record/clock.h"

namespace snmpcfg::test {

class FakeClock : public Clock {
public:
    // 2 May 2003, a Friday, 15:04:05: in the C locale "5/2/03" and "3:04:05 pm".
    static constexpr LocalDateTime kMoment{2003, 5, 2, 5, 15, 4, 5};

    FakeClock() : readings_{kMoment} {}
    explicit FakeClock(std::vector<LocalDateTime> readings) : readings_(std::move(readings)) {}
    static FakeClock Broken() { return FakeClock(std::vector<LocalDateTime>{}); }

    LocalDateTime Now() const override {
        if (readings_.empty()) throw std::runtime_error("no clock");
        const std::size_t i = std::min(calls_, readings_.size() - 1);
        ++calls_;
        return readings_[i];
    }
    std::size_t Calls() const { return calls_; }

private:
    std::vector<LocalDateTime> readings_;
    mutable std::size_t calls_ = 0;
};

}  // namespace snmpcfg::test
