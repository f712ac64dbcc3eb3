#pragma once
// The few file operations that the settings tests look at: bytes, inode,
// modification time, mode and owner; and the folder each test works in.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace snmpcfg::test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// What a rewrite of the file would change even when the bytes stay the same.
struct FileStamp {
    ino_t inode = 0;
    timespec modified{};
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;

    bool operator==(const FileStamp& other) const {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && mode == other.mode &&
               owner == other.owner && group == other.group;
    }
};

inline FileStamp StampOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_mtim, static_cast<mode_t>(info.st_mode & 07777), info.st_uid,
            info.st_gid};
}

inline void PrintTo(const FileStamp& stamp, std::ostream* out) {
    *out << "inode " << stamp.inode << ", mtime " << stamp.modified.tv_sec << "."
         << stamp.modified.tv_nsec << ", mode 0" << std::oct << stamp.mode << std::dec << ", owner "
         << stamp.owner << ":" << stamp.group;
}

}  // namespace snmpcfg::test
