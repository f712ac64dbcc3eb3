// A run with --verify through the query seam: agents that answer in any
// order, fail, or whose file another holds locked while they are asked.

#include "set/set_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "set/set_result.h"
#include "support/file_fixture.h"
#include "support/temp_folder.h"

namespace snmpcfg::set {
namespace {

using fleet::Verdict;

std::string V2cRecord(const std::string& address) {
    return "[Program Information]\nAgentIP=" + address +
           "\nAgentPort=161\nVersion=1\nSecurityName=\nAuthPassword=\nPrivPassword=\n"
           "AuthProtocol=0\nPrivProtocol=0\nContextEngineID=\nSecurityLevel=0\nContextName=\n"
           "GetCommStr=old-community\nSetCommStr=\nUpdateDate=1/1/01\nUpdateTime=1:01:01 am\n"
           "SecurityModel=3\n";
}

// Agents that answer from the script: each query ends at the Wait after it
// started, the latest-started first, with its device's verdict (Ok unless
// the script says otherwise). A device may also have something done while
// its agent is asked.
class ScriptedAgents : public fleet::QueryEngine {
public:
    struct Script {
        std::map<std::size_t, Verdict> verdicts;
        std::map<std::size_t, std::function<void()>> meanwhile;
        std::vector<std::string> asked;  // the community of each plan, in the order asked
        std::map<std::size_t, std::vector<std::string>> askedOf;  // the same, by device
        std::size_t mostPending = 0;
        std::size_t askedWhilePending = 0;  // a device asked again before its answer
        // The communities that a device's agent answers; none listed: Ok.
        std::map<std::size_t, std::set<std::string>> answers;
    };

    ScriptedAgents(Finished finished, Script& script)
        : finished_(std::move(finished)), script_(script) {}

    void Start(std::size_t ticket, fleet::AgentPlan plan) override {
        script_.asked.push_back(plan.community);
        script_.askedOf[ticket].push_back(plan.community);
        if (pending_.contains(ticket)) ++script_.askedWhilePending;
        communities_[ticket] = plan.community;
        if (const auto act = script_.meanwhile.find(ticket); act != script_.meanwhile.end())
            act->second();
        pending_.insert(ticket);
        script_.mostPending = std::max(script_.mostPending, pending_.size());
    }
    std::size_t Pending() const override { return pending_.size(); }
    void Wait() override {
        const std::set<std::size_t> ending = std::move(pending_);
        pending_.clear();
        for (auto ticket = ending.rbegin(); ticket != ending.rend(); ++ticket) {
            const auto verdict = script_.verdicts.find(*ticket);
            Verdict said = verdict == script_.verdicts.end() ? Verdict::Ok : verdict->second;
            if (const auto taken = script_.answers.find(*ticket); taken != script_.answers.end())
                said =
                    taken->second.contains(communities_[*ticket]) ? Verdict::Ok : Verdict::NoAnswer;
            finished_(*ticket, {said, said == Verdict::Ok ? "" : "no answer", {}, 0});
        }
    }

private:
    Finished finished_;
    Script& script_;
    std::set<std::size_t> pending_;
    std::map<std::size_t, std::string> communities_;
};

class VerifiedRun : public ::testing::Test {
protected:
    std::string Address(std::size_t i) const {
        return "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    }
    test::fs::path FileOf(std::size_t i) const { return folder_.Path() / (Address(i) + ".cfg"); }

    std::vector<std::string> Devices(std::size_t count) {
        std::vector<std::string> addresses;
        for (std::size_t i = 0; i < count; ++i) {
            addresses.push_back(Address(i));
            test::WriteBytes(FileOf(i), V2cRecord(Address(i)));
        }
        return addresses;
    }

    // The lines of a run that changes the read community to "new-community".
    std::vector<std::string> Run(const std::vector<std::string>& addresses, bool dryRun = false,
                                 std::vector<Candidate> candidates = {}) {
        Changes changes;
        if (candidates.empty())
            changes.secrets[static_cast<std::size_t>(Secret::ReadCommunity)] = "new-community";
        SetRunSettings settings;
        settings.candidates = std::move(candidates);
        settings.folder = folder_.Path().string() + "/";
        settings.verify = true;
        settings.dryRun = dryRun;
        settings.jobs = 8;
        settings.batchSize = 4;
        std::vector<std::string> lines;
        SetReport report;
        report.result = [&](const SetResult& result) {
            lines.push_back(ResultLine(result));
            return true;
        };
        RunSet(addresses, changes, settings, report, SystemClock(),
               [&](const fleet::QueryLimits&, fleet::QueryEngine::Finished finished) {
                   return std::make_unique<ScriptedAgents>(std::move(finished), script_);
               });
        return lines;
    }

    bool HoldsNew(std::size_t i) const {
        return test::ReadBytes(FileOf(i)).find("GetCommStr=new-community\n") != std::string::npos;
    }

    test::TempFolder folder_;
    ScriptedAgents::Script script_;
};

TEST_F(VerifiedRun, SavesWhatAnsweredReportsInOrderAndAsksEachOnce) {
    const std::vector<std::string> addresses = Devices(40);
    for (const std::size_t silent : {0, 5, 6, 39}) script_.verdicts[silent] = Verdict::NoAnswer;
    const std::vector<std::string> lines = Run(addresses);

    ASSERT_EQ(lines.size(), addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const bool answers = !script_.verdicts.contains(i);
        SCOPED_TRACE(addresses[i]);
        EXPECT_EQ(lines[i], answers ? addresses[i] + ": changed GetCommStr (changed)"
                                    : addresses[i] +
                                          ": not changed, the agent does not answer the new "
                                          "settings: no answer");
        EXPECT_EQ(HoldsNew(i), answers);
    }
    EXPECT_EQ(script_.asked, std::vector<std::string>(addresses.size(), "new-community"));
    EXPECT_LE(script_.mostPending, 8U);
}

TEST_F(VerifiedRun, DryRunAsksAndSavesNothing) {
    const std::vector<std::string> addresses = Devices(6);
    script_.verdicts[2] = Verdict::NoAnswer;
    const std::vector<std::string> lines = Run(addresses, true);

    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0], addresses[0] + ": would change GetCommStr (changed)");
    EXPECT_NE(lines[2].find("not changed, the agent does not answer"), std::string::npos);
    for (std::size_t i = 0; i < addresses.size(); ++i) EXPECT_FALSE(HoldsNew(i)) << i;
    EXPECT_EQ(script_.asked.size(), 6U);
}

// Another program holds one device's file locked from while its agent is
// asked until the run has nothing else to do: the others are saved and
// reported without waiting for it, and it is saved once the lock goes.
TEST_F(VerifiedRun, AFileLockedWhileAskedIsSavedOnceLetGo) {
    const std::vector<std::string> addresses = Devices(12);
    int held = -1;
    script_.meanwhile[3] = [&] {
        held = ::open(FileOf(3).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
    };
    script_.meanwhile[11] = [&] {
        // Every device before the last is asked; let the lock go after a moment.
        std::thread([held] {
            ::usleep(200 * 1000);
            ::close(held);
        }).detach();
    };
    const std::vector<std::string> lines = Run(addresses);

    ASSERT_EQ(lines.size(), 12U);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(lines[i], addresses[i] + ": changed GetCommStr (changed)");
        EXPECT_TRUE(HoldsNew(i)) << i;
    }
}

Candidate CommunityCandidate(const std::string& name, const std::string& community) {
    Candidate candidate{name, {}};
    candidate.changes.secrets[static_cast<std::size_t>(Secret::ReadCommunity)] = community;
    return candidate;
}

// Each device's agent is asked its saved community, then the candidates in
// order, never two at once, until one answers; devices whose agents answer
// at different tries are reported in the order given.
TEST_F(VerifiedRun, CandidatesAreAskedInTurnUntilOneAnswers) {
    const std::vector<std::string> addresses = Devices(30);
    const std::vector<std::string> order = {"old-community", "wrong-1", "new-community", "wrong-3"};
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (i % 3 == 0) script_.answers[i] = {"old-community"};
        if (i % 3 == 1) script_.answers[i] = {"new-community"};
        if (i % 3 == 2) script_.answers[i] = {"another"};
    }
    const std::vector<std::string> lines =
        Run(addresses, false,
            {CommunityCandidate("one", "wrong-1"), CommunityCandidate("two", "new-community"),
             CommunityCandidate("three", "wrong-3")});

    ASSERT_EQ(lines.size(), addresses.size());
    EXPECT_EQ(script_.askedWhilePending, 0U);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        SCOPED_TRACE(addresses[i]);
        const std::size_t tries = i % 3 == 0 ? 1 : i % 3 == 1 ? 3 : 4;
        EXPECT_EQ(script_.askedOf[i], std::vector<std::string>(
                                          order.begin(), order.begin() + static_cast<long>(tries)));
        const std::string expected =
            i % 3 == 0 ? ": answers its saved settings"
            : i % 3 == 1
                ? ": changed to candidate \"two\", GetCommStr (changed)"
                : ": not changed, saved settings: no answer; candidate \"one\": no answer; "
                  "candidate \"two\": no answer; candidate \"three\": no answer";
        EXPECT_EQ(lines[i], addresses[i] + expected);
        EXPECT_EQ(HoldsNew(i), i % 3 == 1);
    }
}

}  // namespace
}  // namespace snmpcfg::set
