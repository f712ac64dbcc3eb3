#pragma once
// Results that devices of a run reach in any order, handed on in the order
// the devices were given, each as soon as every one before it is.

#include <cstddef>
#include <map>
#include <utility>

namespace snmpcfg::fleet {

template <typename Result>
class InOrder {
public:
    // The result of the device at `index`, not yet handed on.
    void Hold(std::size_t index, Result result) { held_.emplace(index, std::move(result)); }

    bool Holds(std::size_t index) const { return held_.contains(index); }

    // Devices whose results were handed on: the next one to hand on.
    std::size_t Reported() const { return reported_; }

    // Hands on, through `hand`, every result that no earlier device's holds
    // up, until `hand` returns false. False when it did. Reported() counts
    // the result that `hand` is given.
    template <typename Hand>
    bool HandOn(Hand hand) {
        for (auto next = held_.find(reported_); next != held_.end(); next = held_.find(reported_)) {
            const Result result = std::move(next->second);
            held_.erase(next);
            ++reported_;
            if (!hand(result)) return false;
        }
        return true;
    }

private:
    std::map<std::size_t, Result> held_;
    std::size_t reported_ = 0;
};

}  // namespace snmpcfg::fleet
