/*
 * Replaces the metrics file through the settings store, once whatever already stands at its name
 * has been found fit to be replaced.
 */
#include "check/metrics_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "settings/store/file_error.h"
#include "settings/store/settings_path.h"
#include "settings/store/whole_file.h"

namespace snmpcfg::check {

std::error_code WriteMetricsFile(const std::string& path, const std::string& text) {
    SettingsLocation where;
    if (std::error_code error = LocateSettingsFile(path, where)) return error;
    struct stat standing {};
    // Looks at the name itself without following a link, so the owner checked is the link's. A
    // missing file is no error, since the first run has none.
    if (::fstatat(where.Folder(), where.name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(standing.st_mode)) return SystemError(EISDIR);
        // Another user's file in a shared folder is theirs to keep.
        if (!TrustedIn(where.folderInfo, standing.st_uid)) return SystemError(EACCES);
    } else if (errno != ENOENT) {
        return LastSystemError();
    }
    return ReplaceWholeFile(where, text, nullptr, kMetricsFileMode);
}

}  // namespace snmpcfg::check
