#pragma once
// A test that runs as root acts as another user in a forked child (see
// child_process.h): the effective ids only, so that the child is that user
// for every check the kernel makes, and the test process stays root.

#include <unistd.h>

#include <string>

namespace snmpcfg::test {

inline constexpr uid_t kNobody = 65534;

// "" once the process acts as `user` (with the group of the same number),
// else why not.
inline std::string ActAs(uid_t user) {
    return ::setegid(user) == 0 && ::seteuid(user) == 0
               ? std::string()
               : "cannot act as user " + std::to_string(user);
}

// Back to root, after ActAs.
inline void ActAsRoot() {
    static_cast<void>(::seteuid(0));
    static_cast<void>(::setegid(0));
}

}  // namespace snmpcfg::test
