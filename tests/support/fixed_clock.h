#pragma once
// A clock that always reads the same moment, so that stamps can be pinned.

#include "settings/clock.h"

namespace snmpcfg::test {

class FixedClock : public Clock {
public:
    // 2 May 2003, a Friday, 15:04:05: in the C locale "5/2/03" and "3:04:05 pm".
    LocalDateTime Now() const override { return {2003, 5, 2, 5, 15, 4, 5}; }
};

}  // namespace snmpcfg::test
