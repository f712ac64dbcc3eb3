#pragma once
// Acting as another user. Root may write anywhere, so a test that needs a
// refusal runs its step as nobody, in a child or until it acts as root again.

#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace snmpcfg::test {

inline constexpr uid_t kNobody = 65534;

// "" when the process now acts as `user` (uid and gid alike), else why not.
inline std::string ActAs(uid_t user) {
    if (::setegid(user) != 0 || ::seteuid(user) != 0)
        return "cannot act as user " + std::to_string(user);
    return "";
}

// Back to root, after ActAs.
inline void ActAsRoot() {
    static_cast<void>(::seteuid(0));
    static_cast<void>(::setegid(0));
}

}  // namespace snmpcfg::test
