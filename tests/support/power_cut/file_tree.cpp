/*
 * Resolves paths to node numbers one name at a time, and splits a path into parent and name. Links
 * are not followed: one in the middle of a path gives 0, which is no node's number here.
 */
#include "support/power_cut/file_tree.h"

namespace power_cut {

NodeId Tree::Find(std::string_view path) const {
    NodeId at = kRoot;
    while (!path.empty()) {
        // Skipping slashes singly lets repeated and trailing ones through, so "//a/" finds the
        // same node as "/a".
        if (path.front() == '/') {
            path.remove_prefix(1);
            continue;
        }
        const std::size_t end = std::min(path.find('/'), path.size());
        const auto node = nodes.find(at);
        if (node == nodes.end() || node->second.kind != Kind::Folder) return 0;
        const auto entry = node->second.entries.find(std::string(path.substr(0, end)));
        if (entry == node->second.entries.end()) return 0;
        at = entry->second;
        path.remove_prefix(end);
    }
    return at;
}

std::pair<std::string, std::string> SplitPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // Without a slash the parent is the root, as it is for "/b".
    if (slash == std::string_view::npos) return {"/", std::string(path)};
    std::string parent(path.substr(0, slash));
    return {parent.empty() ? "/" : parent, std::string(path.substr(slash + 1))};
}

}  // namespace power_cut
