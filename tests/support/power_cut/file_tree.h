#pragma once
// What a folder tree holds as far as a power cut is concerned: each folder's
// entries and each file's bytes, by node number, so that a file keeps who it
// is through renames and links, and an unlinked file that is still open can
// still be written.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace power_cut {

using NodeId = std::uint64_t;

enum class Kind { File, Folder, Link };

struct Node {
    Kind kind = Kind::File;
    std::string bytes;                      // a file's contents, or a link's target
    std::map<std::string, NodeId> entries;  // a folder's names
};

struct Tree {
    static constexpr NodeId kRoot = 1;
    std::map<NodeId, Node> nodes{{kRoot, Node{Kind::Folder, {}, {}}}};

    // The node that a path from the root ("/", "/a/b") names, or 0.
    NodeId Find(std::string_view path) const;
};

// "/a/b" as the parent's path "/a" and the name "b".
std::pair<std::string, std::string> SplitPath(std::string_view path);

}  // namespace power_cut
