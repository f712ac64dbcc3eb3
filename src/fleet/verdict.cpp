#include "fleet/verdict.h"

#include <array>

namespace snmpcfg::fleet {

namespace {

constexpr std::array<std::string_view, 11> kVerdictNames = {
    "ok",
    "no-answer",
    "unknown-user",
    "wrong-auth",
    "wrong-priv",
    "unknown-engine",
    "engine-changed",
    "agent-error",
    "unusable-settings",
    "file-problem",
    "failed",
};

}  // namespace

std::string_view VerdictName(Verdict verdict) {
    return kVerdictNames.at(static_cast<std::size_t>(verdict));
}

}  // namespace snmpcfg::fleet
