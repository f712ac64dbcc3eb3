#include "set/changes.h"

#include <algorithm>

namespace snmpcfg::set {

bool Changes::Empty() const {
    const bool noSecret = std::none_of(secrets.begin(), secrets.end(),
                                       [](const auto& secret) { return secret.has_value(); });
    return noSecret && !version && !port && !user && !authProtocol && !privProtocol &&
           !contextEngineId && !contextName;
}

}  // namespace snmpcfg::set
