/*
 * Turns a real folder into an in-memory tree and lays such a tree out in a folder again. Reading
 * numbers nodes by inode, which folds hard links into one node; laying out reverses this by
 * creating a node at the first name met and linking later names to it. Owners and modes are not
 * part of the tree: OwnersOf collects them by node number from the folder as it stands, so it has
 * to run before LayOut, which deletes that folder's contents first.
 */
#include "support/power_cut/backing_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace power_cut {

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ReadFolder(const fs::path& path, NodeId folder, Tree& tree, std::map<ino_t, NodeId>& seen,
                NodeId& next) {
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) continue;
        // A number is used up only when the inode is new. If a and b are two names of one file and
        // a is read first as node 2, b finds 2 again and adds just an entry.
        auto [known, fresh] = seen.try_emplace(info.st_ino, next);
        if (fresh) ++next;
        const NodeId id = known->second;
        tree.nodes.at(folder).entries[entry.path().filename()] = id;
        if (!fresh) continue;
        Node& node = tree.nodes[id];
        if (S_ISDIR(info.st_mode)) {
            node.kind = Kind::Folder;
            ReadFolder(entry.path(), id, tree, seen, next);
        } else if (S_ISLNK(info.st_mode)) {
            node.kind = Kind::Link;
            node.bytes = fs::read_symlink(entry.path());
        } else {
            node.bytes = ReadAll(entry.path());
        }
    }
}

// Visits a folder before going into it, so LayOut has made a parent by the time its children are
// visited.
template <typename Visit>
void Walk(const Tree& tree, NodeId folder, const fs::path& path, Visit visit) {
    for (const auto& [name, id] : tree.nodes.at(folder).entries) {
        const auto node = tree.nodes.find(id);
        if (node == tree.nodes.end()) continue;
        visit(path / name, id, node->second);
        if (node->second.kind == Kind::Folder) Walk(tree, id, path / name, visit);
    }
}

void Check(bool done, const fs::path& path) {
    if (!done) throw std::runtime_error("cannot lay out " + path.string());
}

}  // namespace

Tree ReadBacking(const std::string& folder) {
    Tree tree;
    std::map<ino_t, NodeId> seen;
    NodeId next = Tree::kRoot + 1;
    ReadFolder(folder, Tree::kRoot, tree, seen, next);
    return tree;
}

Owners OwnersOf(const std::string& folder, const Tree& tree) {
    Owners owners;
    Walk(tree, Tree::kRoot, folder, [&](const fs::path& path, NodeId id, const Node&) {
        struct stat info {};
        // A node whose lstat fails stays out of the map, and LayOut then uses its defaults.
        if (!owners.contains(id) && ::lstat(path.c_str(), &info) == 0) owners[id] = info;
    });
    return owners;
}

void LayOut(const std::string& folder, const Tree& tree, const Owners& owners) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    std::map<NodeId, fs::path> made;
    Walk(tree, Tree::kRoot, folder, [&](const fs::path& path, NodeId id, const Node& node) {
        if (const auto first = made.find(id); first != made.end()) {
            // A second name of a file; a folder has one name only.
            if (node.kind != Kind::Folder)
                Check(::link(first->second.c_str(), path.c_str()) == 0, path);
            return;
        }
        made[id] = path;
        const auto owner = owners.find(id);
        const mode_t mode = owner == owners.end() ? 0600 : owner->second.st_mode & 07777;
        if (node.kind == Kind::Folder) {
            Check(::mkdir(path.c_str(), 0700) == 0, path);
        } else if (node.kind == Kind::Link) {
            Check(::symlink(node.bytes.c_str(), path.c_str()) == 0, path);
        } else {
            std::ofstream(path, std::ios::binary) << node.bytes;
        }
        if (owner != owners.end())
            ::lchown(path.c_str(), owner->second.st_uid, owner->second.st_gid);
        // This comes after the lchown because a change of owner can clear the set-user-ID and
        // set-group-ID bits. Links are left out since chmod would follow them to their target.
        if (node.kind != Kind::Link) ::chmod(path.c_str(), mode);
    });
}

}  // namespace power_cut
