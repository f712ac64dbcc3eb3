#pragma once
// The one state of the server: what it was told at the start, the journal
// (or, for an image, the block store), and how far the disk got before its
// power went.

#include <csignal>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "support/power_cut/block_store.h"
#include "support/power_cut/journal.h"

namespace power_cut {

struct Options {
    std::string backing;  // the real folder whose tree is served
    std::string mountPoint;
    std::string statsFile;  // where the figures go when the server ends; "" for nowhere
    // The one file of the backing folder that is served as a disk's image
    // (block_ops.cpp); "" to serve the folder's tree.
    std::string image;
    // The requests that change something (or flush it) that are carried
    // out; every request after them fails with EIO, as on a disk whose power went.
    std::uint64_t cutAfter = std::numeric_limits<std::uint64_t>::max();
    // Of an image: the power goes right after this many flushes are done,
    // whatever the writes between them.
    std::uint64_t cutAfterFlush = std::numeric_limits<std::uint64_t>::max();
    std::optional<unsigned> keepSeed;  // keep a random half of what was not flushed
    bool failFolderFlush = false;      // an fsync of a folder fails with EIO
};

struct Figures {
    std::uint64_t boundaries = 0;  // requests that changed or flushed something
    std::uint64_t writes = 0;      // of an image
    std::uint64_t renames = 0;
    std::uint64_t fileFlushes = 0;  // of an image too
    std::uint64_t folderFlushes = 0;
    bool cut = false;  // a request came after the cut point and was refused
};

struct DiskState {
    Options options;
    Journal journal{Tree{}};
    Figures figures;
    int root = -1;                         // the backing folder, opened
    std::map<std::uint64_t, NodeId> open;  // each open file's descriptor, to its node
    std::optional<BlockStore> block;       // the image's, when one is served
    // Set by signals: boundaries are counted from SIGUSR1 on (from the start
    // when the folder is served), and SIGUSR2 cuts the power at once.
    volatile std::sig_atomic_t counting = 0;
    volatile std::sig_atomic_t cutNow = 0;
};

DiskState& State();

// Every request passes here first: 0 to carry it out, or -EIO once the power
// is gone. `changes`: it changes or flushes something, and is a boundary.
int Gate(bool changes);

}  // namespace power_cut
