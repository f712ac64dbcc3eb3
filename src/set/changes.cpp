/*
 * Finds whether a run changes anything by walking the shared field list.
 */
#include "set/changes.h"

#include <string_view>

namespace snmpcfg::set {

bool Changes::Empty() const {
    bool empty = true;
    ForEachField(*this, *this, [&](const auto& field, const auto&, std::string_view) {
        // An empty text still counts as a change.
        empty = empty && !field.has_value();
    });
    return empty;
}

}  // namespace snmpcfg::set
