#pragma once
// Addresses of a run that name one settings file: the same address given
// twice, or a symbolic link to another device's file. A run handles each file once
// and tells every address that names it the same result.

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace snmpcfg::fleet {

// For each address, the position of the first address in the list that
// names the same file under `folder` (ends in "/"): the same text, or a
// link that leads to it. Its own position when none before it does.
std::vector<std::size_t> FirstNamingSameFile(const std::string& folder,
                                             const std::vector<std::string>& addresses);

// A run over the files of a list of addresses, told back as the list.
template <typename Result>
class OncePerFile {
public:
    OncePerFile(const std::string& folder, const std::vector<std::string>& addresses)
        : addresses_(addresses),
          first_(FirstNamingSameFile(folder, addresses)),
          kept_(first_.size(), false) {
        for (std::size_t i = 0; i < first_.size(); ++i) {
            if (first_[i] != i) kept_[first_[i]] = true;
        }
        // Where no file is named twice, the list itself is the run's: no
        // copy of a hundred thousand addresses.
        repeats_ = std::find(kept_.begin(), kept_.end(), true) != kept_.end();
        if (!repeats_) return;
        for (std::size_t i = 0; i < first_.size(); ++i) {
            if (first_[i] == i) files_.push_back(addresses[i]);
        }
    }

    // The addresses to run, each file once, in the order given.
    const std::vector<std::string>& Files() const { return repeats_ ? files_ : addresses_; }

    // Hands `result`, the next file's, to `emit`, followed by a copy for
    // each address after it that names a file already told. False as soon
    // as `emit` is.
    template <typename Emit>
    bool Reported(const Result& result, Emit emit) {
        if (kept_[next_]) told_.emplace(next_, result);
        if (!emit(result)) return false;
        for (++next_; next_ < first_.size() && first_[next_] != next_; ++next_) {
            Result copy = told_.at(first_[next_]);
            copy.address = addresses_[next_];
            if (!emit(copy)) return false;
        }
        return true;
    }

private:
    const std::vector<std::string>& addresses_;
    std::vector<std::size_t> first_;
    std::vector<bool> kept_;  // a later address names the same file
    bool repeats_ = false;    // some address names a file that an earlier one names
    std::vector<std::string> files_;
    std::map<std::size_t, Result> told_;
    std::size_t next_ = 0;  // the next address to tell
};

}  // namespace snmpcfg::fleet
