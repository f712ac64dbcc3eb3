#pragma once
// A list of devices too long for a command line: a file, or standard input,
// with one address a line.

#include <optional>
#include <string>
#include <vector>

namespace snmpcfg::fleet {

// The longest line of an address file, and the largest file, that are read:
// anything larger is no list of addresses, and is not held in memory.
inline constexpr std::size_t kLongestAddressLine = 4096;
inline constexpr std::size_t kLargestAddressFile = 64 * 1024 * 1024;

// Appends the addresses of `from` (a file, or "-" for standard input) in
// file order, duplicates kept. Each line is trimmed of a line end (LF or
// CR LF) and of blanks and tabs around it; an empty line and a line that
// begins with "#" are skipped. Every other line must hold one address, with
// no blank or control character inside. The usage error that names the file,
// and the line where one is to blame, if any: a file that cannot be read, is
// too large, holds a line too long, a NUL byte, or no address at all.
std::optional<std::string> ReadAddressFile(const std::string& from,
                                           std::vector<std::string>& addresses);

// Whether reading `from` ("-", or a name such as /dev/stdin or
// /proc/self/fd/0 for the same file) reads the program's standard input.
bool ReadsStandardInput(const std::string& from);

}  // namespace snmpcfg::fleet
