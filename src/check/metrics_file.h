#pragma once
// The metrics file that node_exporter's textfile collector reads, replaced
// whole after every run so that no reader ever sees half of it.

#include <string>
#include <system_error>

namespace snmpcfg::check {

// The metrics are no secret: readable by everyone, as the collector's user
// needs.
inline constexpr unsigned kMetricsFileMode = 0644;

// Replaces `path` with `text` through the settings store: a new file beside
// it, mode 0644 whatever the umask, flushed and renamed over the old one, by
// the store's rules for hostile folders (links of other users not followed
// as root; in a shared sticky folder, only the user's and the folder owner's
// entries trusted). Whatever stood at the name is replaced, never written
// through; a folder at the name is refused. The error says why the file
// could not be written.
std::error_code WriteMetricsFile(const std::string& path, const std::string& text);

}  // namespace snmpcfg::check
