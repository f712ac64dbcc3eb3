#pragma once
// A folder on the power-cut file system (power_cut/power_cut_fs.cpp), mounted
// by the test itself over a backing folder and stopped by its process ID,
// after which the backing folder holds only what was made durable. Needs
// SNMPCFG_POWER_CUT_FS, the server's path, from the build.

#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace snmpcfg::test {

// Why the file system cannot be mounted here, or "".
inline std::string PowerCutDiskMissing() {
    if (::geteuid() != 0) return "mounting a FUSE file system for all users needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse";
    return "";
}

inline bool Mounted(const std::filesystem::path& point) {
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        // The fifth field is where it is mounted.
        std::size_t at = 0;
        for (int field = 0; field < 4 && at != std::string::npos; ++field)
            at = line.find(' ', at + 1);
        if (at != std::string::npos &&
            line.compare(at + 1, line.find(' ', at + 1) - at - 1, point.string()) == 0)
            return true;
    }
    return false;
}

struct PowerCut {
    std::optional<unsigned long long> after;  // requests that change or flush something
    std::optional<unsigned> keepSeed;         // a random half of what was not flushed survives
    bool failFolderFlush = false;             // an fsync of a folder fails with EIO
};

class PowerCutDisk {
public:
    PowerCutDisk(const std::filesystem::path& backing, const std::filesystem::path& point,
                 const PowerCut& cut = {})
        : point_(std::filesystem::absolute(point)), stats_(point_.string() + ".stats") {
        std::filesystem::create_directories(point_);
        std::vector<std::string> args = {SNMPCFG_POWER_CUT_FS, backing.string(), point_.string(),
                                         "--stats", stats_.string()};
        if (cut.after) args.insert(args.end(), {"--cut-after", std::to_string(*cut.after)});
        if (cut.keepSeed) args.insert(args.end(), {"--keep-seed", std::to_string(*cut.keepSeed)});
        if (cut.failFolderFlush) args.push_back("--fail-folder-flush");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&server_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            why_ = "cannot start " + args[0];
            server_ = -1;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Mounted(point_) && std::chrono::steady_clock::now() < deadline &&
               ::waitpid(server_, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!Mounted(point_)) why_ = "the power-cut file system did not mount";
    }
    ~PowerCutDisk() { Cut(); }
    PowerCutDisk(const PowerCutDisk&) = delete;
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    // "" once it is mounted.
    const std::string& Why() const { return why_; }
    const std::filesystem::path& Point() const { return point_; }

    // Cuts the power: the server unmounts, lays out the backing folder as its
    // disk holds it, and ends. Its figures (boundaries, renames, file_flushes,
    // folder_flushes, cut, kept, dropped).
    std::map<std::string, long long> Cut() {
        std::map<std::string, long long> figures;
        if (server_ <= 0) return figures;
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        server_ = -1;
        if (Mounted(point_)) ::umount2(point_.c_str(), MNT_DETACH);  // a server that died
        std::ifstream in(stats_);
        std::string key;
        long long value = 0;
        while (in >> key >> value) figures[key] = value;
        std::filesystem::remove(stats_);
        return figures;
    }

private:
    std::filesystem::path point_;
    std::filesystem::path stats_;
    pid_t server_ = -1;
    std::string why_;
};

}  // namespace snmpcfg::test
