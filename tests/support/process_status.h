#pragma once
// Figures of this process from /proc/self/status, for the tests that bound
// its memory or measure it.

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

}  // namespace snmpcfg::test
