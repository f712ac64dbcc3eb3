#pragma once
// A file read or replaced as a whole, for files small enough to edit in
// memory. POSIX only.

#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace snmpcfg {

struct FileContent {
    std::string bytes;
    struct stat info {};
};

enum class FileState { Missing, Unusable, Present };

struct FileRead {
    FileState state = FileState::Missing;
    FileContent content;
    std::error_code error;  // why the file is Missing or Unusable
};

// Reads a regular file in one go, following symbolic links. Anything else at
// the path (a folder, a pipe, a device) and a file that cannot be read are
// Unusable; the file is never created or changed. Running out of memory
// raises std::bad_alloc.
FileRead ReadWholeFile(const std::string& path);

// The path that a write must replace: the final target of a chain of symbolic
// links (which need not exist yet), or the path itself. Nothing when the chain
// loops or a link cannot be read; `error` then says why.
std::optional<std::string> ResolveLinks(std::string path, std::error_code& error);

// Replaces the file at `path` (not a symbolic link) with `bytes`: a temporary
// file in the same folder (unnamed until written, where the file system
// allows), written, flushed to disk and renamed over it; where
// no temporary file can be made there, or it could not get the old file's
// owner, the file is rewritten in place. An existing file (`existing` holds its
// stat) keeps its permission bits and owner; a new one gets mode 0600. The
// error says why the file could not be written (none when it was); no
// temporary file stays behind.
std::error_code ReplaceWholeFile(const std::string& path, const std::string& bytes,
                                 const struct stat* existing);

}  // namespace snmpcfg

