#pragma once
// A file system of a few blocks, to meet a full disk: a tmpfs mounted in a
// mount namespace of this process alone, so that nothing else sees it and it
// goes with the process.

#include <sys/mount.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace snmpcfg::test {

// Why a step failed; a refusal of the system's (no privilege for
// namespaces or mounts) starts with "not permitted".
inline std::string WhyNot(const char* step) {
    const bool refused = errno == EPERM || errno == EACCES;
    return std::string(refused ? "not permitted: " : "") + step + ": " + std::strerror(errno);
}

// "" when this process has a mount namespace of its own, whose mounts no
// other process sees and which go with it, else why not.
inline std::string OwnMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) return WhyNot("unshare");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return WhyNot("mount /");
    return "";
}

// "" when a tmpfs of `size` (a mount option such as "64k") is mounted on
// the new folder `point`, in a mount namespace of this process alone, else
// why not (see WhyNot).
inline std::string MountSmallDisk(const std::filesystem::path& point, const char* size = "64k") {
    if (std::string why = OwnMountNamespace(); !why.empty()) return why;
    std::filesystem::create_directory(point);
    const std::string options = std::string("size=") + size + ",mode=0700";
    if (::mount("snmpcfg-test", point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return WhyNot("mount tmpfs");
    return "";
}

// Writes the new file `filler` until the file system has no room left; the
// error that ended it (ENOSPC when the disk is full), or -1 when it never ended.
inline int FillUp(const std::filesystem::path& filler) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const std::string block(4096, 'f');
    int error = -1;
    for (int i = 0; i < 100000 && error == -1; ++i) {
        if (::write(fd, block.data(), block.size()) < 0) error = errno;
    }
    ::close(fd);
    return error;
}

}  // namespace snmpcfg::test
