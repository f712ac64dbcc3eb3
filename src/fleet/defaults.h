#pragma once
// What snmpcfg-check does when its command line does not say: the options,
// the run and the sessions start from these, and --help names them.

namespace snmpcfg::fleet {

inline constexpr double kDefaultTimeoutSeconds = 2;
inline constexpr int kDefaultRetries = 1;
inline constexpr int kDefaultJobs = 64;

}  // namespace snmpcfg::fleet
