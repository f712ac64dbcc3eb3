#pragma once
// One run of snmpcfg-set: each device's record changed by the dialog's rules,
// tried against its agent first where asked, saved in batches that cost one
// flush each, and its result handed on in the order given.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "fleet/query_engine.h"
#include "set/changes.h"
#include "set/device_result.h"
#include "set/run_settings.h"
#include "settings/record/clock.h"

namespace snmpcfg::set {

struct SetReport {
    // False when the result could not be handed on (the output is closed):
    // the run then finishes and makes durable what it has begun, starts
    // nothing more and reports nothing more.
    std::function<bool(const SetResult&)> result;
    // Called after each result: done, total, not changed.
    std::function<void(std::size_t, std::size_t, std::size_t)> progress;
};

struct SetLimits {
    int jobs = 0;               // agents asked at once
    std::size_t batchSize = 0;  // records saved per flush
    bool overlap = false;       // the next batch is written while one is put in place
    std::string tooFew;         // why not even one device at a time fits
};

// What fits below the open-file limit, raised as far as the system lets it
// (fleet::RoomFor): with `asksAgents`, up to `jobs` sockets and beside them
// a batch; without, a batch put in place while the next is written, where
// two fit. A batch holds up to 1024 records, as few as one where the limit
// leaves no more room.
SetLimits LimitsThatFit(int jobs, bool asksAgents);

// True when every device was changed or already held the values, and every
// result was handed on. A file that several addresses name (the same
// address twice, or a link) is changed once, under its own name where the
// list holds it, and each of them is told its result (same_file.h). The
// agents are asked through AgentQueries unless `engine` makes another. A
// file that another program holds locked holds up no other device: it is
// tried again once the others are done, all such files within one wait for
// a lock.
bool RunSet(const std::vector<std::string>& addresses, const Changes& changes,
            const SetRunSettings& settings, const SetReport& report,
            const Clock& clock = SystemClock(), const fleet::QueryEngineMaker& engine = {});

}  // namespace snmpcfg::set
