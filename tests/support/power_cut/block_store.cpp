/*
 * Keeps written data in a map of whole pieces laid over the image file, and moves it to the image
 * only on a flush or, piece by piece, at a simulated power cut. Reads prefer a cached piece and
 * fall back to the image without caching what they find, so the map holds only pieces that a write
 * has touched.
 */
#include "support/power_cut/block_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

namespace power_cut {

namespace {

// pwrite may write less than asked or be interrupted, so this goes on from where it stopped until
// all bytes are out.
bool WriteAll(int fd, std::string_view bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

BlockStore::BlockStore(int image) : image_(image) {
    struct stat info {};
    if (::fstat(image, &info) == 0) size_ = info.st_size;
}

std::string BlockStore::Platter(std::uint64_t piece) const {
    std::string bytes(kPiece, '\0');
    std::size_t done = 0;
    const off_t start = static_cast<off_t>(piece * kPiece);
    while (done < kPiece) {
        const ssize_t n =
            ::pread(image_, bytes.data() + done, kPiece - done, start + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // past the end, or unreadable: zeros, as a new disk holds
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

// A piece is loaded whole before its first change, so a write of a few bytes keeps the rest of the
// 4096 as the image has them.
std::string& BlockStore::Cached(std::uint64_t piece) {
    auto found = cache_.find(piece);
    if (found == cache_.end()) found = cache_.emplace(piece, Platter(piece)).first;
    return found->second;
}

ssize_t BlockStore::Read(char* buffer, std::size_t size, off_t offset) const {
    if (offset >= size_) return 0;
    size = std::min<std::size_t>(size, static_cast<std::size_t>(size_ - offset));
    for (std::size_t done = 0; done < size;) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        const std::size_t within = at % kPiece;
        // Each turn stops at a piece boundary. Reading 200 bytes at offset 4000 takes 96 from
        // piece 0, then 104 from the start of piece 1.
        const std::size_t length = std::min(kPiece - within, size - done);
        const auto cached = cache_.find(at / kPiece);
        const std::string bytes = cached != cache_.end() ? cached->second : Platter(at / kPiece);
        std::memcpy(buffer + done, bytes.data() + within, length);
        done += length;
    }
    return static_cast<ssize_t>(size);
}

// A range that passes the end is refused whole, before any piece is touched; the image never
// grows.
ssize_t BlockStore::Write(const char* buffer, std::size_t size, off_t offset) {
    // A disk is as large as it is.
    if (offset < 0 || offset > size_ || size > static_cast<std::size_t>(size_ - offset))
        return -ENOSPC;
    for (std::size_t done = 0; done < size;) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        const std::size_t within = at % kPiece;
        const std::size_t length = std::min(kPiece - within, size - done);
        Cached(at / kPiece).replace(within, length, buffer + done, length);
        done += length;
    }
    return static_cast<ssize_t>(size);
}

bool BlockStore::OntoPlatter(std::uint64_t piece, const std::string& bytes) const {
    // The last piece of an image whose size is no multiple of a piece is cut short.
    const off_t start = static_cast<off_t>(piece * kPiece);
    // For an image of 10000 bytes, piece 2 starts at 8192 and only 1808 of its bytes are written,
    // which keeps the file's size.
    const std::size_t length =
        std::min<std::size_t>(kPiece, static_cast<std::size_t>(size_ - start));
    return WriteAll(image_, std::string_view(bytes).substr(0, length), start);
}

int BlockStore::Flush() {
    // Pieces leave the cache one at a time once written, so after a failure the failed piece and
    // those behind it are still cached for a later flush.
    for (auto piece = cache_.begin(); piece != cache_.end(); piece = cache_.erase(piece)) {
        if (!OntoPlatter(piece->first, piece->second)) return -errno;
    }
    return 0;
}

BlockStore::Rewound BlockStore::PowerCut(std::optional<unsigned> keepSeed) {
    Rewound rewound;
    std::mt19937 random(keepSeed.value_or(0));
    std::bernoulli_distribution keep(0.5);
    for (const auto& [piece, bytes] : cache_) {
        // Without a seed nothing is drawn or written. A piece chosen to survive whose write fails
        // counts as dropped. The map is walked in piece order, so the same cache and seed choose
        // the same pieces.
        const bool survives = keepSeed && keep(random) && OntoPlatter(piece, bytes);
        ++(survives ? rewound.kept : rewound.dropped);
    }
    cache_.clear();
    return rewound;
}

}  // namespace power_cut
