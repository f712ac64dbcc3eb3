#pragma once
// Every change made to the tree since it was mounted, and which of them a
// disk would have kept through a power cut: a file's bytes once the file was
// flushed (fsync, fdatasync), a folder's names (made, linked, renamed,
// removed) once the folder was flushed. Nothing else is ever flushed: the
// kernel asks an ordinary FUSE server for no syncfs, as it asks a network
// file system's daemon for none.

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "support/power_cut/file_tree.h"

namespace power_cut {

struct Change {
    enum class What { Write, Truncate, Add, Remove, Rename };
    What what = What::Write;
    NodeId node = 0;         // Write, Truncate, Add: the node
    NodeId folder = 0;       // Add, Remove, Rename: the folder (of a rename, the source)
    NodeId toFolder = 0;     // Rename: the target folder
    std::string name;        // Add, Remove, Rename: the entry (of a rename, the source)
    std::string toName;      // Rename: the target name
    off_t offset = 0;        // Write: where; Truncate: the new size
    std::string bytes;       // Write: the bytes; Add of a new link: its target
    Kind kind = Kind::File;  // Add: what the node is, should it be new
    bool durable = false;
};

// Makes the change on the tree; one whose entry or node is not there (an
// earlier change that a power cut dropped) changes what is left of it.
void Apply(Tree& tree, const Change& change);

struct Rewound {
    Tree tree;
    std::size_t kept = 0;     // changes not made durable that survived all the same
    std::size_t dropped = 0;  // changes not made durable that were lost
};

class Journal {
public:
    explicit Journal(Tree start) : start_(start), live_(std::move(start)) {}

    const Tree& Live() const { return live_; }
    NodeId NewNode() { return next_++; }
    void Record(Change change);
    void FileFlushed(NodeId file);
    void FolderFlushed(NodeId folder);

    // The tree as a disk would hold it after a power cut now: every durable
    // change, and with `keepSeed` also a random half of the others, drawn
    // from that seed; without it none of them.
    Rewound AfterPowerCut(std::optional<unsigned> keepSeed) const;

private:
    Tree start_;
    Tree live_;
    NodeId next_ = 1ull << 40;  // above every node number of the tree found at the start
    std::vector<Change> log_;
    // The changes not yet durable: by file, and by folder.
    std::map<NodeId, std::vector<std::size_t>> unflushedData_;
    std::map<NodeId, std::vector<std::size_t>> unflushedNames_;
};

}  // namespace power_cut
