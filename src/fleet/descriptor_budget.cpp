/*
 * Finds how many descriptor numbers are free below the soft open-file limit, raising it when they
 * are too few. The open ones are listed from /proc/self/fd or, failing that, probed one by one;
 * RoomFor sets them against the limit, and TooFewDescriptors words the same figures as an error.
 */
#include "fleet/descriptor_budget.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace snmpcfg::fleet {

namespace {

// Where /proc cannot be listed, the descriptors below this are tried one by one.
constexpr rlim_t kMostTried = 1 << 16;

// The descriptors open now, the listing's own aside.
std::vector<rlim_t> OpenDescriptors(rlim_t limit) {
    std::vector<rlim_t> open;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir("/proc/self/fd"), ::closedir);
    if (!listing) {
        for (rlim_t fd = 0; fd < std::min(limit, kMostTried); ++fd) {
            if (::fcntl(static_cast<int>(fd), F_GETFD) != -1) open.push_back(fd);
        }
        return open;
    }
    // The listing holds a descriptor itself, which is closed on return and so must not count.
    const int own = ::dirfd(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        char* end = nullptr;
        const unsigned long fd = std::strtoul(entry->d_name, &end, 10);
        // "." and ".." drop out here: strtoul takes no digit from them.
        if (end != entry->d_name && *end == '\0' && fd != static_cast<unsigned long>(own))
            open.push_back(fd);
    }
    return open;
}

}  // namespace

DescriptorRoom RoomFor(int wanted) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return {wanted, 0};
    const std::vector<rlim_t> open = OpenDescriptors(files.rlim_cur);
    // After a limit is lowered, descriptors at or above it stay open but use up no number below
    // it.
    const auto openBelow = [&](rlim_t limit) {
        return static_cast<rlim_t>(
            std::count_if(open.begin(), open.end(), [&](rlim_t fd) { return fd < limit; }));
    };
    // Enough whichever of the open ones lie below it.
    const rlim_t enough = static_cast<rlim_t>(std::max(wanted, 0)) + open.size();
    // With limit 256, 10 open below it and 300 wanted, 246 are free, so the limit becomes 310 or
    // the hard limit, if lower.
    if (files.rlim_cur - openBelow(files.rlim_cur) < static_cast<rlim_t>(std::max(wanted, 0))) {
        files.rlim_cur =
            files.rlim_max == RLIM_INFINITY ? enough : std::min(enough, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
        // Raising may fail, so the limit in force is read back.
        if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return {wanted, 0};
    }
    const rlim_t limit = std::min<rlim_t>(files.rlim_cur, INT_MAX);
    const rlim_t held = openBelow(limit);
    return {static_cast<int>(limit - held), static_cast<int>(held)};
}

std::string TooFewDescriptors(const DescriptorRoom& room, int fewest) {
    return "the open-file limit (ulimit -n) is " + std::to_string(room.free + room.open) +
           ", too low to do even one device at a time: it must be at least " +
           std::to_string(room.open + fewest);
}

}  // namespace snmpcfg::fleet
