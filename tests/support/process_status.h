#pragma once
// Figures of this process from /proc/self/status, for the tests that bound
// its memory or measure it.

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace snmpcfg::test {

// The figure `name` ("VmSize", "VmRSS", "VmHWM") in KiB; -1 when the kernel
// does not report it.
inline long StatusKiB(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

// Limits the address space to what the process holds now and `roomKiB`
// more, for a test of running out of memory in a child; "" or why not.
inline std::string LimitAddressSpace(long roomKiB) {
    const long size = StatusKiB("VmSize");
    if (size < 0) return "no VmSize";
    struct rlimit limit {};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(size + roomKiB) * 1024;
    return ::setrlimit(RLIMIT_AS, &limit) == 0 ? "" : "setrlimit failed";
}

}  // namespace snmpcfg::test
