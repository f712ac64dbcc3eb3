/*
 * Folds one result into the tally; a locked one still counts under its verdict, which must not be
 * Ok, since Failing() subtracts both Ok and locked.
 */
#include "check/run_tally.h"

namespace snmpcfg::check {

void RunTally::Add(const CheckResult& result) {
    ++total;
    ++byVerdict[static_cast<std::size_t>(result.verdict)];
    if (result.locked) {
        ++locked;
        if (firstLocked.size() < kNamed) firstLocked.push_back(result.address);
    } else if (result.verdict != fleet::Verdict::Ok && firstFailing.size() < kNamed) {
        firstFailing.push_back({result.address, result.verdict});
    }
    if (keepDevices) devices.push_back({result.address, result.verdict});
}

}  // namespace snmpcfg::check
