#include "process/process_guard.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <csignal>

namespace snmpcfg {

void GuardProcess() {
    // The hard limit too, so that nothing later in the process raises it.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace snmpcfg
