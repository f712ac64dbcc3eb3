#include "settings/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <random>
#include <string_view>
#include <utility>
#include <unistd.h>

#include "settings/file_error.h"

namespace snmpcfg {

namespace {

constexpr int kMaxLinkHops = 40;
constexpr mode_t kNewFileMode = 0600;  // settings files hold passwords in clear

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Close reports the last write error that a deferred write may hold.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Removes a named temporary file unless it was renamed into place.
class TempFile {
public:
    TempFile() = default;
    ~TempFile() {
        if (!path_.empty() && !kept_) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }
    void Named(std::string path) { path_ = std::move(path); }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

std::string FolderPart(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<std::string> ReadAll(int fd, off_t sizeHint) {
    // One byte more than the size lets the read that sees the end go without
    // growing the buffer.
    std::string bytes(static_cast<std::size_t>(sizeHint) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;  // no progress and no reason given: no room
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A rename is on disk only once its folder is.
void SyncFolder(const std::string& path) {
    std::string folder = FolderPart(path);
    Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) ::fsync(fd.Get());
}

// Claims the room for the new content before the first byte changes, so that
// a full disk or a file size limit fails the write with the old file whole.
// File systems without fallocate go on unclaimed.
bool ClaimRoom(int fd, std::size_t size) {
    if (size == 0 || ::fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0) return true;
    return errno == EOPNOTSUPP;
}

std::error_code RewriteInPlace(const std::string& path, const std::string& bytes, const struct stat* existing) {
    int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (existing ? 0 : O_CREAT | O_EXCL);
    Descriptor fd(::open(path.c_str(), flags, kNewFileMode));
    if (!fd.Valid()) return LastSystemError();
    bool written = (existing || ::fchmod(fd.Get(), kNewFileMode) == 0) && ClaimRoom(fd.Get(), bytes.size()) &&
                   WriteAll(fd.Get(), bytes) &&
                   ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) == 0 &&
                   ::fsync(fd.Get()) == 0;
    std::error_code error = written ? std::error_code() : LastSystemError();
    if (!fd.Close() && !error) error = LastSystemError();
    if (error && !existing) ::unlink(path.c_str());
    return error;
}

// Owner first: a change of owner clears the set-id bits that the mode restores.
bool TakeOverAttributes(int fd, const struct stat* existing) {
    if (!existing) return ::fchmod(fd, kNewFileMode) == 0;
    if ((existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) &&
        ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        return false;
    }
    return ::fchmod(fd, existing->st_mode & 07777) == 0;
}

enum class Replaced { Done, Failed, NoTempFile };

struct ReplaceResult {
    Replaced outcome;
    std::error_code error;
};

ReplaceResult Outcome(Replaced outcome) {
    return {outcome, outcome == Replaced::Done ? std::error_code() : LastSystemError()};
}

// The temporary file stays unnamed while it is written, where the file system
// offers that, so a save killed midway leaves nothing behind in the folder.
int OpenUnnamed(const std::string& folder) {
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
}

// Gives an unnamed file a free name made from the pattern's trailing "XXXXXX".
bool NameUnnamed(int fd, std::string& pattern) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) pattern[i] = kLetters[letter(random)];
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, pattern.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

ReplaceResult ReplaceByRename(const std::string& path, const std::string& bytes, const struct stat* existing) {
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = FolderPart(path) + "." + name + ".XXXXXX";
    TempFile temp;
    int raw = OpenUnnamed(FolderPart(path));
    const bool unnamed = raw >= 0;
    if (!unnamed) {
        raw = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (raw < 0) return Outcome(Replaced::NoTempFile);
        temp.Named(pattern);
    }
    Descriptor fd(raw);
    if (!TakeOverAttributes(fd.Get(), existing)) return Outcome(Replaced::NoTempFile);
    if (!WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0) return Outcome(Replaced::Failed);
    if (unnamed) {
        // A name too long for the pattern, or no /proc: no temporary file here.
        if (!NameUnnamed(fd.Get(), pattern)) return Outcome(Replaced::NoTempFile);
        temp.Named(pattern);
    }
    // The rename follows the naming at once, so that a kill finds the name
    // there only for that moment; fsync has already reported any write error.
    if (::rename(temp.Path().c_str(), path.c_str()) != 0) return Outcome(Replaced::Failed);
    temp.Keep();
    SyncFolder(path);
    return Outcome(Replaced::Done);
}

std::optional<std::string> ReadLink(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

}  // namespace

FileRead ReadWholeFile(const std::string& path) {
    // O_NONBLOCK keeps a pipe at the path from stalling the open.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) return {errno == ENOENT ? FileState::Missing : FileState::Unusable, {}, LastSystemError()};
    FileRead read{FileState::Unusable, {}, {}};
    if (::fstat(fd.Get(), &read.content.info) != 0) {
        read.error = LastSystemError();
        return read;
    }
    if (!S_ISREG(read.content.info.st_mode)) {
        read.error = S_ISDIR(read.content.info.st_mode) ? std::error_code(EISDIR, std::generic_category())
                                                         : make_error_code(FileError::NotRegularFile);
        return read;
    }
    std::optional<std::string> bytes = ReadAll(fd.Get(), read.content.info.st_size);
    if (!bytes) {
        read.error = LastSystemError();
        return read;
    }
    read.content.bytes = std::move(*bytes);
    read.state = FileState::Present;
    return read;
}

std::optional<std::string> ResolveLinks(std::string path, std::error_code& error) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::optional<std::string> target = ReadLink(path);
        if (!target || target->empty()) {
            error = target ? std::error_code(ENOENT, std::generic_category()) : LastSystemError();
            return std::nullopt;
        }
        path = target->front() == '/' ? *target : FolderPart(path) + *target;
    }
    error = std::error_code(ELOOP, std::generic_category());
    return std::nullopt;
}

std::error_code ReplaceWholeFile(const std::string& path, const std::string& bytes, const struct stat* existing) {
    const ReplaceResult replaced = ReplaceByRename(path, bytes, existing);
    if (replaced.outcome != Replaced::NoTempFile) return replaced.error;
    return RewriteInPlace(path, bytes, existing);
}

}  // namespace snmpcfg
