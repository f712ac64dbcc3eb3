#pragma once
// How many descriptors a run may hold at once, given the open-file limit.

#include <string>

namespace snmpcfg::fleet {

// The descriptor numbers below the open-file limit: those that no
// descriptor holds, and those that one held when the room was measured
// (inherited ones among them).
struct DescriptorRoom {
    int free = 0;
    int open = 0;
};

// The room below the open-file limit, once the limit is raised as far as the
// system lets it where fewer than `wanted` are free: a run sizes its work
// to `free`, so that no device fails for want of a descriptor.
DescriptorRoom RoomFor(int wanted);

// Why a run cannot start in `room` when even one device at a time needs
// `fewest` free descriptors, and what limit would do.
std::string TooFewDescriptors(const DescriptorRoom& room, int fewest);

}  // namespace snmpcfg::fleet
