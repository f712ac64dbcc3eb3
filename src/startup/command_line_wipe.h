#pragma once
// The communities given on the command line are secrets; the kernel shows
// the arguments' memory to every user as /proc/PID/cmdline, and so does ps.

namespace snmpcfg {

// Overwrites with NUL bytes, in the arguments' own memory, the text after the
// first "/R" or "/W" of each of argv[1] to argv[argc - 1], whichever switch
// the argument sets, so that the process list shows the switch letters alone.
// The arguments must have been copied first.
void WipeSecretArguments(int argc, char* argv[]);

}  // namespace snmpcfg
