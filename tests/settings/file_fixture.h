/*
 * Gives tests a folder that lasts as long as its TempFolder, raw byte access to files, and a
 * FileStamp that shows whether a file was touched. A test can take StampOf before and after a step
 * and compare the two: a new inode tells of a file put in its place, a new modification time of a
 * write into it.
 */
#pragma once
// A fresh folder per test and the few file operations that the profile file
// tests look at: bytes, inode, modification time, mode and owner.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace snmpcfg::testing {

namespace fs = std::filesystem;

class TempFolder {
public:
    explicit TempFolder(const fs::path& base = fs::temp_directory_path()) {
        std::string pattern = (base / "profile-XXXXXX").string();
        // mkdtemp replaces the six X in the buffer itself, so pattern holds the real name only
        // after the call.
        if (::mkdtemp(pattern.data()) == nullptr) throw fs::filesystem_error("mkdtemp", std::error_code());
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // Gives the owner back rights that a test may have taken from the folder, without which
        // remove_all could not empty it. Errors are dropped because a destructor must not throw.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }

    // Every name in the folder and below it, relative and sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(path_)) {
            names.push_back(entry.path().lexically_relative(path_).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

inline std::string ReadBytes(const fs::path& path) {
    // A missing file reads as empty text, the same as an empty file.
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
    // The mask keeps the permission, set-id and sticky bits and drops the file type.
    return {info.st_ino, info.st_mtim, static_cast<mode_t>(info.st_mode & 07777), info.st_uid,
            info.st_gid};
}

inline void PrintTo(const FileStamp& stamp, std::ostream* out) {
    *out << "inode " << stamp.inode << ", mtime " << stamp.modified.tv_sec << "." << stamp.modified.tv_nsec
         << ", mode 0" << std::oct << stamp.mode << std::dec << ", owner " << stamp.owner << ":" << stamp.group;
}

}  // namespace snmpcfg::testing
