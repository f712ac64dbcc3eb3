/*
 * Sets process-wide limits and signal handling, and blanks community texts in place, from the
 * offset that SecretTextAt finds.
 */
#include "startup/process_guard.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string_view>

#include "startup/startup_switches.h"

namespace snmpcfg {

void GuardProcess() {
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    std::signal(SIGXFSZ, SIG_IGN);
}

void WipeSecretArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        const std::size_t at = SecretTextAt(argument);
        // For "/Wtop" the text starts at offset 2, so three of the five bytes become NUL.
        if (at != std::string_view::npos) std::memset(argv[i] + at, 0, argument.size() - at);
    }
}

}  // namespace snmpcfg
