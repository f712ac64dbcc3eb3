/*
 * Provides the one shared Clock that gives the system's time in the local time zone.
 */
#include <ctime>

#include "settings/record/clock.h"

namespace snmpcfg {
namespace {

class LocalClock final : public Clock {
public:
    LocalDateTime Now() const override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // std::tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
        return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                             local.tm_hour,        local.tm_min,     local.tm_sec};
    }
};

}  // namespace

const Clock& SystemClock() {
    static const LocalClock clock;
    return clock;
}

}  // namespace snmpcfg
