#pragma once
// How many requests a run may have in flight, given the open-file limit.

namespace snmpcfg::fleet {

// Every request in flight holds a socket: the open-file limit is raised as
// far as the system lets it, and the jobs are what then fits beside
// `otherDescriptors`, so that no device fails for want of a socket of our own.
int JobsThatFit(int jobs, int otherDescriptors);

}  // namespace snmpcfg::fleet
