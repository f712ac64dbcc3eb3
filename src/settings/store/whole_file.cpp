#include "settings/store/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string_view>
#include <utility>

#include "settings/store/file_attributes.h"
#include "settings/store/file_error.h"
#include "settings/store/file_lock.h"
#include "settings/store/file_system.h"
#include "settings/store/temporary_names.h"

namespace snmpcfg {

namespace {

constexpr mode_t kNewFileMode = 0600;  // settings files hold passwords in clear

std::string SelfPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Removes a named temporary file unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(int folder) : folder_(folder) {}
    ~TempFile() {
        if (!name_.empty() && !kept_) ::unlinkat(folder_, name_.c_str(), 0);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Name() const { return name_; }
    void Named(std::string name) { name_ = std::move(name); }
    void Keep() { kept_ = true; }

private:
    int folder_;
    std::string name_;
    bool kept_ = false;
};

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;  // no progress and no reason given: no room
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Claims the room for the new content before the first byte changes, so that
// a full disk or a file size limit fails the write with the old file whole.
// A claim that fails may still have touched the file: ext4 marks it modified,
// and keeps what room it got, up to the end of a block, lengthening the file.
// So the old size and modification time are put back. File systems without
// fallocate go on unclaimed.
bool ClaimRoom(int fd, std::size_t size, const struct stat& old) {
    if (size == 0 || ::fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0) return true;
    if (errno == EOPNOTSUPP) return true;
    const int reason = errno;
    struct stat now {};
    const bool grew = ::fstat(fd, &now) == 0 && now.st_size > old.st_size;
    const timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
    // Best effort: the claim's reason is the one to report.
    const bool restored =
        (!grew || ::ftruncate(fd, old.st_size) == 0) && ::futimens(fd, times) == 0;
    static_cast<void>(restored);
    errno = reason;
    return false;
}

bool Rewrite(int fd, const std::string& bytes, const struct stat& old) {
    return ClaimRoom(fd, bytes.size(), old) && WriteAll(fd, bytes) &&
           ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// The old file keeps its inode, and with it its owner, links and attributes.
std::error_code RewriteInPlace(const SettingsLocation& where, const std::string& bytes,
                               const OpenedFile* existing, mode_t newFileMode = kNewFileMode) {
    if (existing) {
        return Rewrite(existing->fd.Get(), bytes, existing->info) ? std::error_code()
                                                                  : LastSystemError();
    }
    Descriptor fd(::openat(where.Folder(), where.name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
    if (!fd.Valid()) return LastSystemError();
    const struct stat empty {};  // a failed write removes the new file anyway
    std::error_code error = ::fchmod(fd.Get(), kNewFileMode) == 0 &&
                                    Rewrite(fd.Get(), bytes, empty) &&
                                    ::fchmod(fd.Get(), newFileMode) == 0
                                ? std::error_code()
                                : LastSystemError();
    if (!fd.Close() && !error) error = LastSystemError();
    if (error) {
        ::unlinkat(where.Folder(), where.name.c_str(), 0);
        return error;
    }
    // The new name is on disk only once its folder is, as after a rename.
    return FlushFolder(where.Folder());
}

enum class Replaced { Done, Failed, NoTempFile };

struct ReplaceResult {
    Replaced outcome;
    std::error_code error;
};

ReplaceResult Outcome(Replaced outcome) {
    return {outcome, outcome == Replaced::Done ? std::error_code() : LastSystemError()};
}

// Owner first: a change of owner clears the set-id bits that the mode
// restores, and an ACL sets the group bits that the mode then confirms.
// Only an owner that cannot be given sends the save to the in-place rewrite.
ReplaceResult TakeOverAttributes(int fd, const OpenedFile* existing, mode_t newFileMode) {
    if (!existing)
        return newFileMode == kNewFileMode || ::fchmod(fd, newFileMode) == 0
                   ? ReplaceResult{Replaced::Done, {}}
                   : Outcome(Replaced::Failed);
    const struct stat& old = existing->info;
    // The owner that the temporary file got, not this process's ids: a
    // folder with the set-group-ID bit gives a new file the folder's group,
    // which the old file's group bits must not be handed to.
    struct stat made {};
    if (::fstat(fd, &made) != 0) return Outcome(Replaced::Failed);
    if ((old.st_uid != made.st_uid || old.st_gid != made.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return Outcome(Replaced::NoTempFile);
    }
    if (std::error_code error = CarryOverAttributes(existing->fd.Get(), fd))
        return {Replaced::Failed, error};
    if (std::error_code error = CarryOverFlags(existing->fd.Get(), fd))
        return {Replaced::Failed, error};
    if (::fchmod(fd, old.st_mode & 07777) != 0) return Outcome(Replaced::Failed);
    return {Replaced::Done, {}};
}

// Puts six random letters and digits at the end of the pattern.
void RandomSuffix(std::string& pattern) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i)
        pattern[i] = kLetters[letter(random)];
}

// Tries free names made from the pattern until `make` takes one.
template <typename Make>
bool WithFreeName(std::string& pattern, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        RandomSuffix(pattern);
        if (make(pattern)) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// The temporary file stays unnamed while it is written, where the file system
// offers that, so a save killed midway leaves nothing behind in the folder.
int OpenTemporary(int folder, std::string& pattern, TempFile& temp, bool& unnamed) {
    int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    unnamed = fd >= 0;
    if (!unnamed) {
        const bool made = WithFreeName(pattern, [&](const std::string& name) {
            fd = ::openat(folder, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
            return fd >= 0;
        });
        if (!made) return -1;
        temp.Named(pattern);
    }
    // Held until the descriptor goes: a later save removes only a temporary
    // file that no live save holds (temporary_names.h).
    ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

// Gives an unnamed file a name. The descriptor itself is named where this
// process may look up any file (root may), else its link in /proc, which
// costs a walk through /proc.
bool LinkDescriptor(int fd, int folder, const char* name) {
    static std::atomic<bool> direct{true};
    if (direct.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return true;
        if (errno != ENOENT) return false;
        direct.store(false, std::memory_order_relaxed);
    }
    return ::linkat(AT_FDCWD, SelfPath(fd).c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
}

bool NameUnnamed(int fd, int folder, std::string& pattern) {
    return WithFreeName(
        pattern, [&](const std::string& name) { return LinkDescriptor(fd, folder, name.c_str()); });
}

// The temporary file that becomes the file: open, written, not yet named
// where the file system made it unnamed.
struct Replacement {
    explicit Replacement(int folder) : temp(folder) {}
    Descriptor fd;
    std::string pattern;
    TempFile temp;
    bool unnamed = false;
};

enum class Flush { Now, ByCaller };

ReplaceResult WriteReplacement(const SettingsLocation& where, const std::string& bytes,
                               const OpenedFile* existing, Replacement& replacement, Flush flush,
                               mode_t newFileMode = kNewFileMode) {
    const int folder = where.Folder();
    replacement.pattern = TemporaryPattern(where.name);
    replacement.fd = Descriptor(
        OpenTemporary(folder, replacement.pattern, replacement.temp, replacement.unnamed));
    const int fd = replacement.fd.Get();
    if (fd < 0) return Outcome(Replaced::NoTempFile);
    // Owner only, whatever the umask or a default ACL of the folder gave it,
    // until it is complete.
    if (::fchmod(fd, kNewFileMode) != 0 || !WriteAll(fd, bytes)) return Outcome(Replaced::Failed);
    const ReplaceResult attributes = TakeOverAttributes(fd, existing, newFileMode);
    if (attributes.outcome != Replaced::Done) return attributes;
    if (flush == Flush::Now && ::fsync(fd) != 0) return Outcome(Replaced::Failed);
    return {Replaced::Done, {}};
}

ReplaceResult RenameReplacement(const SettingsLocation& where, Replacement& replacement) {
    const int folder = where.Folder();
    // No /proc, or a file system that takes shorter names: no temporary file here.
    if (replacement.unnamed && !NameUnnamed(replacement.fd.Get(), folder, replacement.pattern))
        return Outcome(Replaced::NoTempFile);
    if (replacement.unnamed) replacement.temp.Named(replacement.pattern);
    // The rename follows the naming at once, so that a kill finds the name
    // there only for that moment; the flush has already reported any write error.
    if (::renameat(folder, replacement.temp.Name().c_str(), folder, where.name.c_str()) != 0)
        return Outcome(Replaced::Failed);
    replacement.temp.Keep();
    // It is the file now, and no temporary: a descriptor that outlives this
    // save (a batch keeps one for its flush) must not hold it locked.
    ::flock(replacement.fd.Get(), LOCK_UN);
    return {Replaced::Done, {}};
}

ReplaceResult ReplaceByRename(const SettingsLocation& where, const std::string& bytes,
                              const OpenedFile* existing, mode_t newFileMode) {
    Replacement replacement(where.Folder());
    ReplaceResult result =
        WriteReplacement(where, bytes, existing, replacement, Flush::Now, newFileMode);
    if (result.outcome == Replaced::Done) result = RenameReplacement(where, replacement);
    if (result.outcome != Replaced::Done) return result;
    // The new record is in place, but until its folder is flushed a power
    // cut may take it back: a flush that fails fails the save.
    return {Replaced::Done, FlushFolder(where.Folder())};
}

// How often a save opens the file again when it was replaced while the save
// waited for its lock.
constexpr int kReopenAttempts = 8;

// Whether the name still names the file that `opened` describes.
bool StillNamed(const SettingsLocation& where, const struct stat& opened) {
    struct stat named {};
    return ::fstatat(where.Folder(), where.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Opens the name without following a link and checks what it opened, then
// opens the file itself (see OpenSettingsFile).
std::error_code OpenChecked(const SettingsLocation& where, Access access, OpenedFile& file) {
    // O_PATH opens nothing: a device or a pipe at the name is looked at, not opened.
    const Descriptor named(
        ::openat(where.Folder(), where.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!named.Valid()) return LastSystemError();
    file.exists = true;
    if (::fstat(named.Get(), &file.info) != 0) return LastSystemError();
    if (S_ISDIR(file.info.st_mode)) return SystemError(EISDIR);
    if (!S_ISREG(file.info.st_mode)) return FileError::NotRegularFile;
    const bool onFolderSystem = where.folderStored && file.info.st_dev == where.folderInfo.st_dev;
    if (!onFolderSystem) {
        if (std::error_code error = CheckStoredFile(named.Get())) return error;
    }
    if (!TrustedIn(where.folderInfo, file.info.st_uid)) return SystemError(EACCES);
    if (static_cast<std::size_t>(file.info.st_size) > kMaxSettingsFileSize)
        return SystemError(EFBIG);
    if (access == Access::ReadWrite && (file.info.st_mode & 0222) == 0) return SystemError(EACCES);
    // The file just checked, opened again through its descriptor: no other
    // file can take its name in between. No read of a regular file waits
    // for anything but the disk, so O_NONBLOCK costs nothing and keeps any
    // file that slipped through from blocking the program.
    const int flags =
        (access == Access::Read ? O_RDONLY : O_RDWR) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    file.fd = Descriptor(::open(SelfPath(named.Get()).c_str(), flags));
    return file.fd.Valid() ? std::error_code() : LastSystemError();
}

}  // namespace

std::error_code OpenSettingsFile(const SettingsLocation& where, Access access, OpenedFile& file,
                                 std::chrono::milliseconds lockWait) {
    const LockKind kind = access == Access::Read ? LockKind::Shared : LockKind::Exclusive;
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        file = OpenedFile{};
        if (std::error_code error = OpenChecked(where, access, file)) return error;
        if (std::error_code error = LockFile(file.fd.Get(), kind, lockWait)) return error;
        // Another save may have replaced the file while this one waited for
        // the lock: what it locked is then an old file that no name holds.
        // A load may read that old file; a save must work on the file under
        // the name. A save in place meanwhile may have changed the size.
        if (::fstat(file.fd.Get(), &file.info) != 0) return LastSystemError();
        if (access == Access::ReadWrite && !StillNamed(where, file.info)) continue;
        if (static_cast<std::size_t>(file.info.st_size) > kMaxSettingsFileSize)
            return SystemError(EFBIG);
        return {};
    }
    return FileError::KeptChanging;
}

std::error_code ReadWholeFile(const OpenedFile& file, std::string& bytes) {
    // One byte more than the limit tells a file that grew past it.
    const std::size_t size = static_cast<std::size_t>(file.info.st_size);
    bytes.assign(std::min(size, kMaxSettingsFileSize) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > kMaxSettingsFileSize) return SystemError(EFBIG);
            bytes.resize(std::min(bytes.size() * 2, kMaxSettingsFileSize + 1));
        }
        const ssize_t n = ::read(file.fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastSystemError();
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return {};
}

std::error_code ReplaceWholeFile(const SettingsLocation& where, const std::string& bytes,
                                 const OpenedFile* existing, mode_t newFileMode) {
    if (bytes.size() > kMaxSettingsFileSize) return SystemError(EFBIG);
    RemoveLeftTemporaries(where, TemporaryNames(where.Folder()));
    const ReplaceResult replaced = ReplaceByRename(where, bytes, existing, newFileMode);
    if (replaced.outcome != Replaced::NoTempFile) return replaced.error;
    return RewriteInPlace(where, bytes, existing, newFileMode);
}

struct PreparedReplacement::State {
    SettingsLocation where;
    OpenedFile existing;
    std::unique_ptr<Replacement> replacement;  // none once the file was rewritten in place
    bool flushedWithFileSystem = false;
};

PreparedReplacement::PreparedReplacement() = default;
PreparedReplacement::~PreparedReplacement() = default;
PreparedReplacement::PreparedReplacement(PreparedReplacement&&) noexcept = default;
PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&&) noexcept = default;

bool PreparedReplacement::Pending() const { return state_ && state_->replacement; }

int PreparedReplacement::FileSystemHandle() const {
    return Pending() ? state_->replacement->fd.Get() : -1;
}

dev_t PreparedReplacement::FileSystem() const {
    // The replacement is made in the file's folder.
    return Pending() ? state_->where.folderInfo.st_dev : dev_t{};
}

bool PreparedReplacement::FlushedWithFileSystem() const {
    return Pending() && state_->flushedWithFileSystem;
}

std::error_code PreparedReplacement::FlushOwnBytes() const {
    if (!Pending()) return {};
    return ::fsync(state_->replacement->fd.Get()) == 0 ? std::error_code() : LastSystemError();
}

int PreparedReplacement::FolderHandle() const { return Pending() ? state_->where.Folder() : -1; }

ino_t PreparedReplacement::FolderId() const {
    return Pending() ? state_->where.folderInfo.st_ino : ino_t{};
}

std::error_code PreparedReplacement::Commit() {
    if (!Pending()) return {};
    const ReplaceResult renamed = RenameReplacement(state_->where, *state_->replacement);
    state_->replacement.reset();  // a temporary file left unnamed goes with its descriptor
    return renamed.error;
}

std::error_code PrepareReplacement(SettingsLocation where, const std::string& bytes,
                                   OpenedFile existing, PreparedReplacement& out) {
    out = PreparedReplacement();
    if (bytes.size() > kMaxSettingsFileSize) return SystemError(EFBIG);
    auto state = std::make_unique<PreparedReplacement::State>(
        PreparedReplacement::State{std::move(where), std::move(existing), nullptr});
    const OpenedFile* old = state->existing.exists ? &state->existing : nullptr;
    state->replacement = std::make_unique<Replacement>(state->where.Folder());
    const ReplaceResult written =
        WriteReplacement(state->where, bytes, old, *state->replacement, Flush::ByCaller);
    if (written.outcome == Replaced::Failed) return written.error;
    if (written.outcome == Replaced::NoTempFile) {
        state->replacement.reset();
        if (std::error_code error = RewriteInPlace(state->where, bytes, old)) return error;
    } else {
        state->flushedWithFileSystem = SyncfsReachesDisk(state->replacement->fd.Get());
    }
    out.state_ = std::move(state);
    return {};
}

std::error_code FlushFileSystem(int fd) {
    return ::syncfs(fd) == 0 ? std::error_code() : LastSystemError();
}

std::error_code FlushFolder(int folder) {
    const Descriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return LastSystemError();
    return ::fsync(fd.Get()) == 0 ? std::error_code() : LastSystemError();
}

}  // namespace snmpcfg
