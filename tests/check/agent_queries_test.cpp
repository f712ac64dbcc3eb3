// The queries against a real snmpd that the test starts on 127.0.0.1 and
// stops by its process id.

#include "check/agent_queries.h"

#include <gtest/gtest.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

// POSIX leaves this declaration to the program; Snmpd passes it on so that the agent inherits the
// test's environment.
extern char** environ;

namespace snmpcfg::check {
namespace {

constexpr char kUser[] = "opsmd5";
// Written into the agent's configuration and into the plan, so both sides derive the same key.
constexpr char kAuthPassword[] = "auth-pass-md5-2207";

// A UDP port of 127.0.0.1 that nothing holds at this moment.
std::uint16_t FreeUdpPort() {
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays 0 from the braces, so bind lets the kernel choose one and getsockname reads
    // it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// A file that cannot be opened gives the empty text, so Up can poll the log before snmpd has
// created it.
std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Debian's snmpd in the foreground with a configuration of its own: one
// SNMPv3 user with MD5 and no privacy, on 127.0.0.1 only.
class Snmpd {
public:
    explicit Snmpd(std::uint16_t port) {
        const auto config = folder_.Path() / "snmpd.conf";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before snmpd starts.
        std::ofstream(config) << "agentAddress udp:127.0.0.1:" << port << "\n"
                              << "createUser " << kUser << " MD5 \"" << kAuthPassword << "\"\n"
                              << "rouser " << kUser << " auth\n";
        std::filesystem::create_directory(folder_.Path() / "persistent");
        // -f keeps the spawned process itself as the agent, so pid_ stays the right one to stop;
        // -C with -c makes it read this configuration and not the system's.
        const std::vector<std::string> words = {
            "/usr/sbin/snmpd",
            "-f",
            "-C",
            "-c",
            config.string(),
            "-Lf",
            Log().string(),
            "--persistentDir=" + (folder_.Path() / "persistent").string()};
        std::vector<char*> argv;
        // The pointers lead into words, which must stay unchanged until the spawn.
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        // After a failed spawn pid_ must not be positive, or the destructor would signal and wait
        // for a process that is not ours.
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    }
    ~Snmpd() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Snmpd(const Snmpd&) = delete;
    Snmpd& operator=(const Snmpd&) = delete;

    // Polls the log every 50 ms for the start message, for at most 15 seconds; without a process
    // it returns false at once.
    bool Up() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (Contents(Log()).find("NET-SNMP version") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    std::filesystem::path Log() const { return folder_.Path() / "snmpd.log"; }

    test::TempFolder folder_;
    pid_t pid_ = 0;
};

// Walks the user list that the library keeps for the whole process. One name can stand there once
// for each engine, hence a count.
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
    // Without an Ok the query might never have added a user, and the count below would prove
    // nothing.
    ASSERT_EQ(verdicts, std::vector<Verdict>{Verdict::Ok});
    // queries is still alive here, so the user must have gone with the query and not with the
    // destructor.
    EXPECT_EQ(LibraryUsersNamed(kUser), 0);
}

}  // namespace
}  // namespace snmpcfg::check
