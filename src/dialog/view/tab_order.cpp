#include "dialog/view/tab_order.h"

namespace snmpcfg {

int NextTabStop(const std::vector<bool>& accepts, int current, bool forward) {
    const int count = static_cast<int>(accepts.size());
    if (count == 0) return -1;
    // From outside the order, forward starts at the first stop, backward at the last.
    int at = current >= 0 ? current : (forward ? count - 1 : 0);
    for (int step = 0; step < count; ++step) {
        at = (at + (forward ? 1 : count - 1)) % count;
        if (accepts[static_cast<std::size_t>(at)]) return at;
    }
    return -1;
}

}  // namespace snmpcfg
