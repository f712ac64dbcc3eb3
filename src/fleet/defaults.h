#pragma once
// What both command-line programs do when their command line does not say:
// the options, the runs and the sessions start from these, and --help names them.

namespace snmpcfg::fleet {

inline constexpr double kDefaultTimeoutSeconds = 2;
inline constexpr int kDefaultRetries = 1;
inline constexpr int kDefaultJobs = 64;

}  // namespace snmpcfg::fleet
