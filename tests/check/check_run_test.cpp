#include "check/check_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "settings/record/device_settings.h"
#include "support/temp_folder.h"

namespace snmpcfg::check {
namespace {

constexpr const char* kAddress = "192.0.2.7";

// Answers every query at its first wait, except the first device's, which
// answers only when nothing else is pending: every later device waits behind
// it, and the run starts as many as it lets itself hold.
class StuckFirstDevice : public fleet::QueryEngine {
public:
    StuckFirstDevice(Finished finished, const std::size_t& reported, std::size_t& mostAhead)
        : finished_(std::move(finished)), reported_(reported), mostAhead_(mostAhead) {}

    void Start(std::size_t ticket, fleet::AgentPlan) override {
        pending_.insert(ticket);
        mostAhead_ = std::max(mostAhead_, ticket + 1 - reported_);
    }
    std::size_t Pending() const override { return pending_.size(); }
    void Wait() override {
        const bool onlyFirst = pending_.size() == 1 && pending_.count(0) == 1;
        for (auto ticket = pending_.begin(); ticket != pending_.end();) {
            if (*ticket == 0 && !onlyFirst) {
                ++ticket;
                continue;
            }
            finished_(*ticket, {fleet::Verdict::Ok, "", {}, 0});
            ticket = pending_.erase(ticket);
        }
    }

private:
    Finished finished_;
    const std::size_t& reported_;
    std::size_t& mostAhead_;
    std::set<std::size_t> pending_;
};

struct LookAheadCase {
    int jobs;
    std::size_t window;  // devices started ahead of the first one not reported
};

std::ostream& operator<<(std::ostream& out, const LookAheadCase& c) {
    return out << c.jobs << " jobs";
}

class LookAhead : public ::testing::TestWithParam<LookAheadCase> {};

TEST_P(LookAhead, DevicesWaitingForAnEarlierOneAreBounded) {
    const LookAheadCase c = GetParam();
    test::TempFolder folder;
    DeviceSettings record = NewDeviceSettings();
    record.AgentIP = kAddress;
    // Files of their own: a file that several addresses name is asked once.
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < c.window * 3; ++i) {
        addresses.push_back("device" + std::to_string(i));
        SaveDeviceSettings(record,
                           SettingsFilePath(folder.Path().string() + "/", addresses.back()));
    }

    RunSettings settings;
    settings.folder = folder.Path().string() + "/";
    settings.jobs = c.jobs;
    std::size_t reported = 0;
    std::size_t mostAhead = 0;
    RunReport report;
    report.result = [&](const CheckResult& result) {
        EXPECT_EQ(result.verdict, fleet::Verdict::Ok) << result.reason;
        ++reported;
    };
    const bool answered = RunChecks(
        addresses, settings, report,
        [&](const fleet::QueryLimits&, fleet::QueryEngine::Finished finished) {
            return std::make_unique<StuckFirstDevice>(std::move(finished), reported, mostAhead);
        });
    EXPECT_TRUE(answered);
    EXPECT_EQ(reported, addresses.size());
    EXPECT_EQ(mostAhead, c.window);
}

INSTANTIATE_TEST_SUITE_P(Jobs, LookAhead,
                         ::testing::Values(LookAheadCase{2, 256}, LookAheadCase{64, 256},
                                           LookAheadCase{100, 400}));

}  // namespace
}  // namespace snmpcfg::check
