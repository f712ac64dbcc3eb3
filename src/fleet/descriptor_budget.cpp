#include "fleet/descriptor_budget.h"

#include <sys/resource.h>

#include <algorithm>

namespace snmpcfg::fleet {

int JobsThatFit(int jobs, int otherDescriptors) {
    const auto others = static_cast<rlim_t>(otherDescriptors);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return jobs;
    const rlim_t wanted = static_cast<rlim_t>(jobs) + others;
    if (files.rlim_cur >= wanted) return jobs;
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= wanted) return jobs;
    const rlim_t room = files.rlim_cur > others * 2 ? files.rlim_cur - others : files.rlim_cur / 2;
    return static_cast<int>(std::max<rlim_t>(1, room));
}

}  // namespace snmpcfg::fleet
