#pragma once
// Source of the local date and time, so that tests can pin the stamps.

namespace snmpcfg {

struct LocalDateTime {
    int year = 0;     // e.g. 2003
    int month = 0;    // 1 to 12
    int day = 0;      // 1 to 31
    int weekday = 0;  // 0 Sunday to 6 Saturday
    int hour = 0;     // 0 to 23
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() const = 0;
};

// The machine's clock in local time.
const Clock& SystemClock();

}  // namespace snmpcfg
