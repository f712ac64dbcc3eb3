#pragma once
// One image file kept as a disk with a write-back cache and no battery keeps
// what is written to it: a write waits in the cache, and only a flush (an
// fsync of the image) puts what the cache holds on the platter. The image
// file itself is the platter; the cache is held here in 4 KiB pieces, the
// size that a disk's cache tears a write into at a power cut.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace power_cut {

class BlockStore {
public:
    static constexpr std::size_t kPiece = 4096;

    // `image` is open for reading and writing; its size is the disk's.
    explicit BlockStore(int image);

    // The disk as the machine sees it: the platter under what the cache holds.
    // Both return the bytes done, or -errno.
    ssize_t Read(char* buffer, std::size_t size, off_t offset) const;
    ssize_t Write(const char* buffer, std::size_t size, off_t offset);

    // Everything in the cache onto the platter: 0, or -errno.
    int Flush();

    struct Rewound {
        std::size_t kept = 0;     // cached pieces that reached the platter all the same
        std::size_t dropped = 0;  // cached pieces that were lost
    };

    // The power goes: the cache is lost, except, with `keepSeed`, a random
    // half of its pieces, drawn from that seed, which the disk had written
    // out on its own before the power went.
    Rewound PowerCut(std::optional<unsigned> keepSeed);

private:
    std::string& Cached(std::uint64_t piece);
    std::string Platter(std::uint64_t piece) const;
    bool OntoPlatter(std::uint64_t piece, const std::string& bytes) const;

    int image_;
    off_t size_ = 0;
    std::map<std::uint64_t, std::string> cache_;  // piece number -> its bytes, not yet flushed
};

}  // namespace power_cut
