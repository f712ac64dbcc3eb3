#pragma once
// Runs a piece of a test in a forked child, for what a test process must not
// do to itself: lower its own limits, or have its peak memory measured from
// a clean start. The child answers through a pipe.

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <exception>
#include <functional>
#include <string>

namespace snmpcfg::test {

struct ChildEnd {
    bool exited = false;  // false: ended by a signal
    int code = 0;         // exit code, or the signal's number
    std::string answer;   // what the child returned
};

// The body runs in the child and its result is sent back; the child then
// ends at once, so that no test machinery (at-exit checks, buffered output)
// runs twice. An exception in the body gives exit code 70.
inline ChildEnd RunInChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe: errno " << errno;
        return {};
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        int code = 0;
        try {
            std::string answer = body();
            std::size_t sent = 0;
            while (sent < answer.size()) {
                ssize_t n = ::write(pipeEnds[1], answer.data() + sent, answer.size() - sent);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        } catch (...) {
            code = 70;
        }
        ::_exit(code);
    }
    ::close(pipeEnds[1]);
    ChildEnd end;
    if (pid < 0) {
        ADD_FAILURE() << "fork: errno " << errno;
        ::close(pipeEnds[0]);
        return end;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        end.answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return end;
}

}  // namespace snmpcfg::test
