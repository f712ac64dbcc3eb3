#pragma once
// What every program that holds the settings does first, before any secret
// is read: the passwords in clear stay in the settings file and in this
// process, and a limit on the file size is met as a failing write.

namespace snmpcfg {

// No core dump is written, no other process of the user may read this one's
// memory (it is not dumpable, so /proc/PID belongs to root and ptrace is
// refused), and SIGXFSZ is ignored, so that a write past the file size limit
// fails with EFBIG instead of ending the process halfway through a save.
void GuardProcess();

}  // namespace snmpcfg
