#pragma once
// Addresses of a run that name one settings file: the same address given
// twice, or a symbolic link that the store follows to a file that another
// address names. A run handles each file once, under the file's own name
// where the list holds it, and tells every address that names it the same
// result.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace snmpcfg::fleet {

// For each address, the position of the address under whose name its file
// is handled: the file's own name where the list holds it (a link does not
// speak for the file it leads to), else the first address that names the
// file. A link counts only where the store follows it (LocateSettingsFile
// in `folder`, which ends in "/"): one that the store refuses, itself or a
// link on its way, stands for nothing but itself, and a run refuses it alone.
std::vector<std::size_t> HandlersOf(const std::string& folder,
                                    const std::vector<std::string>& addresses);

// A run over the files of a list of addresses, told back as the list.
template <typename Result>
class OncePerFile {
public:
    OncePerFile(const std::string& folder, const std::vector<std::string>& addresses)
        : addresses_(addresses), handler_(HandlersOf(folder, addresses)) {
        std::vector<bool> started(handler_.size(), false);
        for (const std::size_t handler : handler_) {
            if (started[handler]) ++copies_[handler].left;
            started[handler] = true;
        }
        // Where no file has two names, each address is handled under its
        // own, and the list itself is the run's: no copy of a hundred
        // thousand addresses.
        if (copies_.empty()) return;
        std::fill(started.begin(), started.end(), false);
        for (const std::size_t handler : handler_) {
            if (!started[handler]) files_.push_back(addresses[handler]);
            started[handler] = true;
        }
        own_ = false;
    }

    // The addresses to run, each file once, in the order of the first
    // address that names it.
    const std::vector<std::string>& Files() const { return own_ ? addresses_ : files_; }

    // Hands `result`, the next file's, to `emit` under the next address,
    // followed by a copy for each address after it that names a file
    // already told. False as soon as `emit` is.
    template <typename Emit>
    bool Reported(const Result& result, Emit emit) {
        if (const auto group = copies_.find(handler_[next_]); group != copies_.end())
            group->second.result = result;
        // Told under another name where the file's own name comes later.
        const std::size_t position = next_++;
        if (result.address == addresses_[position] ? !emit(result) : !emit(Under(result, position)))
            return false;
        while (next_ < handler_.size()) {
            const auto group = copies_.find(handler_[next_]);
            if (group == copies_.end() || !group->second.result) break;
            const Result copy = Under(*group->second.result, next_++);
            if (--group->second.left == 0) copies_.erase(group);
            if (!emit(copy)) return false;
        }
        return true;
    }

private:
    // A file that later addresses name too: its result, once told, and how
    // many of them are still to be told it.
    struct Copies {
        std::size_t left = 0;
        std::optional<Result> result;
    };

    Result Under(const Result& result, std::size_t position) const {
        Result told = result;
        told.address = addresses_[position];
        return told;
    }

    const std::vector<std::string>& addresses_;
    std::vector<std::size_t> handler_;
    std::vector<std::string> files_;
    std::unordered_map<std::size_t, Copies> copies_;
    bool own_ = true;       // Files() is the list itself
    std::size_t next_ = 0;  // the next address to tell
};

}  // namespace snmpcfg::fleet
