// The queries against a real snmpd that the test starts on 127.0.0.1 and
// stops by its process id.

#include "fleet/agent_queries.h"

#include <gtest/gtest.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace snmpcfg::fleet {
namespace {

constexpr char kUser[] = "opsmd5";
constexpr char kAuthPassword[] = "auth-pass-md5-2207";

// A UDP port of 127.0.0.1 that nothing holds at this moment.
std::uint16_t FreeUdpPort() {
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Debian's snmpd with one SNMPv3 user with MD5 and no privacy, on 127.0.0.1
// only, started through the launcher that the Python tests use.
class Snmpd {
public:
    explicit Snmpd(std::uint16_t port) {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const std::vector<std::string> words = {
            "/usr/bin/python3", SNMPCFG_SNMP_AGENT, std::to_string(port), kUser, "MD5",
            kAuthPassword};
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        output_ = output[0];
    }
    ~Snmpd() {
        if (output_ >= 0) ::close(output_);
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Snmpd(const Snmpd&) = delete;
    Snmpd& operator=(const Snmpd&) = delete;

    // The launcher says "up" once snmpd answers, and ends if it cannot start.
    bool Up() const {
        char said[3] = {};
        return pid_ > 0 && ::read(output_, said, 2) == 2 && std::string(said) == "up";
    }

private:
    pid_t pid_ = 0;
    int output_ = -1;
};

int LibraryUsersNamed(const std::string& name) {
    int count = 0;
    for (const usmUser* user = usm_get_userList(); user != nullptr; user = user->next) {
        if (user->name != nullptr && name == user->name) ++count;
    }
    return count;
}

TEST(AgentQueries, TheLibraryForgetsAnSnmpV3UserWithItsLastQuery) {
    // Each device has an engine of its own: users kept after their queries
    // would grow with every device already reported.
    const std::uint16_t port = FreeUdpPort();
    Snmpd agent(port);
    ASSERT_TRUE(agent.Up());
    AgentPlan plan;
    plan.agentIp = "127.0.0.1";
    plan.port = port;
    plan.version = SnmpVersion::V3;
    plan.securityName = kUser;
    plan.auth = AuthProtocol::HmacMd5;
    plan.authPassword = kAuthPassword;
    std::vector<Verdict> verdicts;
    AgentQueries queries(
        {std::chrono::milliseconds(500), 2},
        [&](std::size_t, QueryOutcome outcome) { verdicts.push_back(outcome.verdict); });
    queries.Start(0, plan);
    while (queries.Pending() != 0) queries.Wait();
    ASSERT_EQ(verdicts, std::vector<Verdict>{Verdict::Ok});
    EXPECT_EQ(LibraryUsersNamed(kUser), 0);
}

}  // namespace
}  // namespace snmpcfg::fleet
