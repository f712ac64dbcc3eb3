#pragma once
// A settings file opened, checked, read or replaced as a whole, for files
// small enough to edit in memory. POSIX and Linux's /proc only.

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include "settings/store/descriptor.h"
#include "settings/store/file_lock.h"
#include "settings/store/settings_path.h"

namespace snmpcfg {

// The most a settings file may hold; a larger one is neither read nor
// written, so that a file that someone planted cannot stall the program or
// exhaust its memory.
inline constexpr std::size_t kMaxSettingsFileSize = 16 * 1024 * 1024;

enum class Access { Read, ReadWrite };

struct OpenedFile {
    bool exists = false;  // false: nothing is at the name
    Descriptor fd;
    struct stat info {};
};

// Opens the name without following a link, checks what it opened on the
// descriptor, and only then opens the file itself for reading, or for
// reading and writing: it must be a regular file (EISDIR, or "not a regular
// file" for a device or a pipe) on a file system that stores it
// (FileError::PseudoFile for /proc, /sys and their kind), of an owner that the folder lets us trust
// (EACCES), of at most kMaxSettingsFileSize bytes (EFBIG). A file without any
// write permission bit is read-only also for root (EACCES for ReadWrite).
// The file is then locked (file_lock.h): shared for Read, exclusive for
// ReadWrite, until `file` goes. A file that another save replaced while this
// one waited for its lock is let go, and the name opened again, a few times
// at most (FileError::KeptChanging). A lock that another holds is waited
// for `lockWait` at most (FileError::Locked).
std::error_code OpenSettingsFile(const SettingsLocation& where, Access access, OpenedFile& file,
                                 std::chrono::milliseconds lockWait = kLockWait);

// All the bytes of an opened file; EFBIG when it has grown past the limit.
// Running out of memory raises std::bad_alloc.
std::error_code ReadWholeFile(const OpenedFile& file, std::string& bytes);

// Replaces the file with `bytes`: a temporary file beside it, readable by its
// owner only, is written, given the old file's owner, extended attributes
// (POSIX ACLs among them), flags (nodump, noatime, sync) and mode, flushed
// to disk and renamed over it, and the folder is flushed; it
// stays unnamed while it is written, where the file system allows. Where no
// temporary file can be made, or it could not get the old file's owner, the
// old file (opened ReadWrite) is rewritten in place. A new file gets mode
// `newFileMode`, 0600 unless a caller whose file holds no secret asks for
// more; until it is complete, it is readable by its owner only. The error says why the file could
// not be written (none when it was); no temporary file stays behind. A flush of the folder that
// fails is an error too, although the new file is in place by then: a power cut may still take it
// back. A kill can leave one, under a hidden name beside the file (temporary_names.h), when it
// comes between the naming of the temporary file and its rename, or at any time where the file
// system cannot make it unnamed; the next save of the file removes it.
std::error_code ReplaceWholeFile(const SettingsLocation& where, const std::string& bytes,
                                 const OpenedFile* existing, mode_t newFileMode = 0600);

// ReplaceWholeFile in two steps, for saves of many files whose durability
// costs one flush of the file system: PrepareReplacement writes the temporary
// file without flushing it, the caller flushes it, Commit renames the
// temporary file over the file, and the caller flushes the rename. Where
// syncfs reaches the disk (SyncfsReachesDisk), both flushes are one
// FlushFileSystem of each file system for all the files on it; elsewhere
// they are FlushOwnBytes of each replacement and FlushFolder of each folder.
// After a power cut at any point the name holds the whole old file or the
// whole new one. Where no temporary file can be made, the in-place rewrite
// happens at once, flushed, and Commit has nothing left to do.
class PreparedReplacement {
public:
    PreparedReplacement();
    ~PreparedReplacement();  // removes a temporary file that was not committed
    PreparedReplacement(PreparedReplacement&&) noexcept;
    PreparedReplacement& operator=(PreparedReplacement&&) noexcept;

    // False when there is nothing to commit: the file was unchanged, or it
    // was rewritten in place already.
    bool Pending() const;
    // A descriptor on the file system that holds the replacement; -1 when
    // nothing is pending.
    int FileSystemHandle() const;
    // The file system that holds the replacement; 0 when nothing is pending.
    dev_t FileSystem() const;
    // Whether one FlushFileSystem makes the replacement and its rename durable.
    bool FlushedWithFileSystem() const;
    // Flushes the replacement's bytes on their own (fsync); the error says
    // why they may not be on disk.
    std::error_code FlushOwnBytes() const;
    // The folder that holds the file and its replacement (an O_PATH
    // descriptor), and its inode number; -1 and 0 when nothing is pending.
    int FolderHandle() const;
    ino_t FolderId() const;
    // Puts the replacement in place; the error says why it could not.
    std::error_code Commit();

    struct State;

private:
    friend std::error_code PrepareReplacement(SettingsLocation where, const std::string& bytes,
                                              OpenedFile existing, PreparedReplacement& out);
    std::unique_ptr<State> state_;
};

// `existing.exists` false: the file is new.
std::error_code PrepareReplacement(SettingsLocation where, const std::string& bytes,
                                   OpenedFile existing, PreparedReplacement& out);

// Flushes the file system that holds the descriptor's file; the error says
// why the data may not be on disk.
std::error_code FlushFileSystem(int fd);

// Flushes the names in the folder (a descriptor on it, O_PATH will do): a
// rename is on disk only once its folder is. The error says why they may not be.
std::error_code FlushFolder(int folder);

}  // namespace snmpcfg
