"""A disk file system (XFS, Btrfs) that a test makes on a sparse image and
mounts through a loop device, unmounted again when the test ends; the C++
tests make theirs the same way (tests/support/loop_disk.h)."""

import os
import shutil
import subprocess
import tempfile


def why_not_here(kind):
    """Why a disk of this kind cannot be made here, or None."""
    if os.geteuid() != 0:
        return "mounting a loop device needs root"
    if not shutil.which("mkfs." + kind):
        return "no mkfs." + kind
    return None


class LoopDisk:
    """A 1 GiB file system of `kind` mounted at `self.point` until close()."""

    def __init__(self, kind):
        self.images = tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
        image = os.path.join(self.images.name, "image")
        self.point = os.path.join(self.images.name, "disk")
        os.mkdir(self.point)
        with open(image, "wb") as sparse:
            sparse.truncate(1 << 30)
        subprocess.run(["mkfs." + kind, "-q", "-f", image], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["mount", "-o", "loop", image, self.point], check=True)

    def close(self):
        subprocess.run(["umount", self.point], check=False)
        self.images.cleanup()
