#pragma once
// A file that holds secrets (a secret's file, the candidates file), read
// only when it may be trusted with them: a regular file of the user who runs
// the program, or of root, that no one else may read or write, and no
// larger than its kind of file is. It is opened without blocking, so that a
// pipe or a device named in its place is refused instead of waited on.

#include <cstddef>
#include <optional>
#include <string>

namespace snmpcfg::set {

// Why a file is not read.
struct Unread {
    int error = 0;    // the system's error number when it could not be opened or read; else 0
    std::string why;  // the system's words for `error`, or why the file is not trusted
};

// The whole file into `bytes`, or why it is not read. `largest` is a whole
// number of KiB or MiB, as the refusal names it.
std::optional<Unread> ReadOwnFile(const std::string& path, std::size_t largest, std::string& bytes);

}  // namespace snmpcfg::set
