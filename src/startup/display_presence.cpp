/*
 * Asks for three environment variables in turn and stops at the first non-empty one; an empty
 * value counts as unset.
 */
#include "startup/display_presence.h"

#include <initializer_list>

namespace snmpcfg {

bool NoDisplayAtAll(EnvironmentLookup lookup) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = lookup(name);
        if (value != nullptr && *value != '\0') return false;
    }
    return true;
}

}  // namespace snmpcfg
