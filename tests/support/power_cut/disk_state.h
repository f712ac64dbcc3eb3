#pragma once
// The one state of the server: what it was told at the start, the journal,
// and how far the disk got before its power went.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "support/power_cut/journal.h"

namespace power_cut {

struct Options {
    std::string backing;  // the real folder whose tree is served
    std::string mountPoint;
    std::string statsFile;  // where the figures go when the server ends; "" for nowhere
    // The requests that change something (or flush it) that are carried
    // out; every request after them fails with EIO, as on a disk whose power went.
    std::uint64_t cutAfter = std::numeric_limits<std::uint64_t>::max();
    std::optional<unsigned> keepSeed;  // keep a random half of what was not flushed
    bool failFolderFlush = false;      // an fsync of a folder fails with EIO
};

struct Figures {
    std::uint64_t boundaries = 0;  // requests that changed or flushed something
    std::uint64_t renames = 0;
    std::uint64_t fileFlushes = 0;
    std::uint64_t folderFlushes = 0;
    bool cut = false;  // a request came after the cut point and was refused
};

struct DiskState {
    Options options;
    Journal journal{Tree{}};
    Figures figures;
    int root = -1;                         // the backing folder, opened
    std::map<std::uint64_t, NodeId> open;  // each open file's descriptor, to its node
};

DiskState& State();

}  // namespace power_cut
