#pragma once
// Keyboard focus moves through the tab stops in a fixed order, skipping the
// stops that take no focus and wrapping at both ends.

#include <vector>

namespace snmpcfg {

// The stop after (forward) or before `current` whose flag in `accepts` is
// set; `current` -1 starts from outside the order. -1 when no stop accepts.
int NextTabStop(const std::vector<bool>& accepts, int current, bool forward);

}  // namespace snmpcfg
