#pragma once
// A warning or critical threshold in the range syntax that monitoring engines
// share: "10" (alert outside 0 to 10), "10:" (below 10), "~:10" (above 10),
// "10:20" (outside 10 to 20), "@10:20" (inside 10 to 20, ends included), and
// the same with "%" after the numbers for a share of the devices checked.

#include <limits>
#include <string>
#include <string_view>
#include <variant>

namespace snmpcfg::check {

struct ThresholdRange {
    double start = 0;                                      // -infinity for "~"
    double end = std::numeric_limits<double>::infinity();  // infinity when left out after ":"
    bool inside = false;   // "@": alert inside the range, not outside it
    bool percent = false;  // the bounds are shares of the devices checked, in per cent
};

// The range, or the reason that the text is none.
std::variant<ThresholdRange, std::string> ParseThresholdRange(std::string_view text);

// Whether `value` raises the alert.
bool Alerts(const ThresholdRange& range, double value);

// The range as performance data gives a threshold: the bounds multiplied by
// `scale` (the number of devices per per cent for a share, else 1).
std::string RangeText(const ThresholdRange& range, double scale);

}  // namespace snmpcfg::check
