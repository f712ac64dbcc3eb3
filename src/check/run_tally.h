#pragma once
// What the verdicts of a run add up to, for the monitoring status line and
// the metrics file: counts by verdict, the first devices that failed, and
// with `keepDevices` whether each device answered.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "check/check_result.h"
#include "fleet/verdict.h"

namespace snmpcfg::check {

// Every verdict, in the order of fleet::Verdict.
inline constexpr std::size_t kVerdictCount = static_cast<std::size_t>(fleet::Verdict::Failed) + 1;

struct NamedDevice {
    std::string address;
    fleet::Verdict verdict;
};

struct RunTally {
    // Devices are named in the status line only this many at a time.
    static constexpr std::size_t kNamed = 5;

    explicit RunTally(bool keep = false) : keepDevices(keep) {}

    // One result line of the run, in the order reported.
    void Add(const CheckResult& result);

    std::size_t Count(fleet::Verdict verdict) const {
        return byVerdict[static_cast<std::size_t>(verdict)];
    }
    // A device fails when it has a verdict other than Ok; one whose file
    // stayed locked has no verdict on its settings.
    std::size_t Failing() const { return total - Count(fleet::Verdict::Ok) - locked; }
    std::size_t Checked() const { return total - locked; }

    bool keepDevices;
    std::size_t total = 0;
    std::size_t locked = 0;
    std::array<std::size_t, kVerdictCount> byVerdict{};  // locked files count as FileProblem
    std::vector<NamedDevice> firstFailing;               // at most kNamed, in the order reported
    std::vector<std::string> firstLocked;                // at most kNamed
    std::vector<NamedDevice> devices;                    // every one, with keepDevices
};

}  // namespace snmpcfg::check
