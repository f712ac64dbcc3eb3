#pragma once
// What the process does at its start so that the passwords and communities
// that it holds stay in it and in the settings file, and so that a file size
// limit is a failure to report rather than the end of the program.

namespace snmpcfg {

// No core dump, and not dumpable: no other process of the user may read the
// process's memory. A write past a file size limit fails with EFBIG instead
// of raising SIGXFSZ, which would end the program.
void GuardProcess();

// Overwrites the community texts of "/W" and "/R" in the arguments' own
// memory, the command line that the process list shows, keeping the switch
// letters. Call it once the arguments have been copied for parsing.
void WipeSecretArguments(int argc, char** argv);

}  // namespace snmpcfg
