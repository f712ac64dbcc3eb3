/*
 * Checks that VerdictName gives the listed verdicts names that differ from one another, and fixes
 * the spelling of one.
 */
#include "fleet/verdict.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string_view>

namespace snmpcfg::fleet {
namespace {

TEST(VerdictName, EveryVerdictHasItsOwn) {
    const Verdict all[] = {
        Verdict::Ok,        Verdict::NoAnswer,      Verdict::UnknownUser,   Verdict::WrongAuth,
        Verdict::WrongPriv, Verdict::UnknownEngine, Verdict::EngineChanged, Verdict::AgentError,
        Verdict::Unusable,  Verdict::FileProblem,   Verdict::Failed};
    // A set drops duplicates, so two verdicts sharing a name would leave it smaller than the
    // array.
    std::set<std::string_view> names;
    for (Verdict v : all) names.insert(VerdictName(v));
    EXPECT_EQ(names.size(), std::size(all));
    EXPECT_EQ(VerdictName(Verdict::WrongPriv), "wrong-priv");
}

}  // namespace
}  // namespace snmpcfg::fleet
