/*
 * Cuts after the last slash, so "/a/b.cfg" gives "/a/" and "/" stays "/".
 */
#include "text/folder_part.h"

namespace snmpcfg {

std::string FolderPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}

}  // namespace snmpcfg
