#pragma once
// The requests that serve one image file as a disk whose power can be cut
// (block_store.h): reads, writes and flushes of the image, and a look at the
// folder that holds it. No other file is changed.

#include <fuse3/fuse.h>

namespace power_cut {

fuse_operations BlockOperations();

}  // namespace power_cut
