#pragma once
// A disk file system (ext4, XFS, Btrfs) made by its mkfs on an image file and
// mounted through a loop device, so that the store meets each kind the way a
// settings folder on a real disk would. Mount it in a mount namespace of the
// process alone (small_disk.h), so that the mount, and with it the loop
// device, goes with the process.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace snmpcfg::test {

// The file system kinds that the save tests also run on.
inline bool LoopDiskKind(const std::string& kind) {
    return kind == "ext4" || kind == "xfs" || kind == "btrfs";
}

// The kind that the tests of this run are on (SNMPCFG_TEST_DISK: xfs,
// btrfs); "" for the machine's own temporary folder.
inline std::string TestDiskKind() {
    const char* kind = std::getenv("SNMPCFG_TEST_DISK");
    return kind ? kind : "";
}

// Where images go: RAM where there is a RAM file system, and never on a
// test disk itself, which an image as large as it could fill.
inline std::filesystem::path ImageFolder() {
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                            : std::filesystem::path("/var/tmp");
}

// "" when a file system of `kind` is made on the new image file `image` and
// mounted at the new folder `point`, else why not. Small, it is as small as
// its mkfs allows, so that a test can fill it: 2 MiB of ext4, 16 MiB of
// Btrfs (data and metadata mixed), 300 MiB of XFS; otherwise 1 GiB. The
// image is sparse.
inline std::string MountLoopDisk(const std::string& kind, const std::filesystem::path& image,
                                 const std::filesystem::path& point, bool small = true) {
    if (!LoopDiskKind(kind)) return "no such kind of disk here: " + kind;
    struct Make {
        std::uintmax_t size;
        const char* command;
    };
    const Make make = kind == "ext4"    ? Make{2u << 20, "mkfs.ext4 -q -F -m 0 -b 1024"}
                      : kind == "btrfs" ? Make{16u << 20, "mkfs.btrfs -q -f --mixed"}
                                        : Make{300u << 20, "mkfs.xfs -q -f"};
    std::filesystem::create_directories(point);
    std::ofstream(image, std::ios::binary).close();
    std::filesystem::resize_file(image, small ? make.size : 1u << 30);
    const std::string command = std::string(make.command) + " '" + image.string() +
                                "' >/dev/null 2>&1 && mount -o loop '" + image.string() + "' '" +
                                point.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return "cannot make and mount " + kind + " on a loop device";
    return "";
}

}  // namespace snmpcfg::test
