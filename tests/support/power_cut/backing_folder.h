#pragma once
// The real folder behind the mount: read into a tree when the file system
// starts, and laid out again from a tree after a power cut.

#include <sys/stat.h>

#include <map>
#include <string>

#include "support/power_cut/file_tree.h"

namespace power_cut {

// Owner and mode of each node that the tree names, as the folder has them.
using Owners = std::map<NodeId, struct stat>;

// The folder's files, folders and links; files that share an inode share a node.
Tree ReadBacking(const std::string& folder);

// Owner and mode of every node of `tree`, read through the names it gives them.
Owners OwnersOf(const std::string& folder, const Tree& tree);

// Empties the folder and lays `tree` out in it. Owner and mode come from
// `owners` (a node that has none gets root's and 0600): a disk journals
// them at once, and no test here turns on whether a chmod survives.
// Extended attributes are not laid out again.
void LayOut(const std::string& folder, const Tree& tree, const Owners& owners);

}  // namespace power_cut
