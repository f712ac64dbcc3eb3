"""A kernel file system (ext4, XFS, Btrfs) whose power a test cuts at the
block layer: its image is served by the power-cut file system as a disk with
a write-back cache (tests/support/power_cut, --image), attached to a loop
device that turns each flush of the file system into an fsync of the image,
and mounted. A cut loses what the disk had not flushed (or, with a keep seed,
a random half of its 4 KiB pieces); the image is then mounted once, so that
the journal is replayed, checked with the file system's own fsck, and
mounted again for the test to judge what the files hold.

Needs root, /dev/fuse, loop devices and the file system's tools."""

import os
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "set"))

import power_cut_disk  # noqa: E402  (the server's path and its start and stop)
from power_cut_disk import PowerCutDisk  # noqa: E402

IMAGE = "image"
# Generous: a loop device lets go of its file once whatever held it has;
# on a loaded machine that may take a while, and it is waited for, not slept.
DETACH_SECONDS = 120


@dataclass(frozen=True)
class Kind:
    size: int  # bytes of the sparse image; mkfs.xfs takes no less than 300 MiB
    mkfs: tuple
    fsck: tuple  # exits 0 on a clean file system, given the image
    options: str  # mount options


KINDS = {
    # Inode tables and journal written at mkfs, so that no background
    # zeroing writes to the disk while a test counts its writes.
    "ext4": Kind(64 << 20, ("mkfs.ext4", "-q", "-F", "-E",
                            "lazy_itable_init=0,lazy_journal_init=0,nodiscard"),
                 ("e2fsck", "-f", "-n"), "defaults"),
    # Copies of one image share its UUID; XFS refuses a second one mounted
    # meanwhile, which a lazily unmounted crashed copy could be.
    "xfs": Kind(300 << 20, ("mkfs.xfs", "-q", "-f", "-K"), ("xfs_repair", "-n", "-f"), "nouuid"),
    # Btrfs discards unused space on a device that takes discards, as a loop
    # device does; the image refuses them (a discard promises nothing).
    "btrfs": Kind(256 << 20, ("mkfs.btrfs", "-q", "-f", "-K"), ("btrfs", "check", "--readonly"),
                  "nodiscard"),
}


def filesystem_known(kind):
    with open("/proc/filesystems") as known:
        if any(line.split()[-1] == kind for line in known if line.strip()):
            return True
    # A module not yet loaded.
    return bool(shutil.which("modprobe")) and subprocess.run(
        ["modprobe", "-q", kind], stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL).returncode == 0


def why_not_here(kind):
    """Why a disk of this kind cannot have its power cut here, or None."""
    why = power_cut_disk.why_not_here()
    if why:
        return why
    if not os.path.exists("/dev/loop-control"):
        return "no loop devices (/dev/loop-control)"
    for tool in (KINDS[kind].mkfs[0], KINDS[kind].fsck[0], "losetup"):
        if not shutil.which(tool):
            return "no " + tool
    if not filesystem_known(kind):
        return "the kernel has no " + kind
    if subprocess.run(["losetup", "--find"], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        return "no free loop device"
    return None


def run(*command):
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise RuntimeError("{} failed ({}): {}".format(" ".join(command), done.returncode,
                                                       done.stdout[-2000:]))
    return done.stdout


def attach(path):
    """A free loop device on `path`: its /dev name. It reads and writes the
    file through the page cache and flushes it with fsync: direct I/O would
    pass the power-cut file system's server by."""
    return run("losetup", "--direct-io=off", "--find", "--show", path).strip()


def attached_to(device):
    """The file that a loop device holds, or None once it holds none."""
    try:
        with open("/sys/block/{}/loop/backing_file".format(os.path.basename(device))) as name:
            return name.read().strip()
    except OSError:
        return None


def detach(device, path, kind):
    """Lets the loop device go, and waits until it has let go of `path`:
    losetup returns while something still holds the device, and the file is
    let go of only once that is done."""
    held = os.path.realpath(path)
    run("losetup", "--detach", device)
    deadline = time.monotonic() + DETACH_SECONDS
    # Another test may have taken the same device for another file meanwhile.
    while attached_to(device) == held:
        if time.monotonic() > deadline:
            raise RuntimeError(device + " still holds " + path)
        time.sleep(0.01)
    if kind == "btrfs":
        # Btrfs remembers the device under the file system's id, and would
        # take it for the next copy of the same image on another device.
        subprocess.run(["btrfs", "device", "scan", "--forget", device],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Mounted:
    """The image mounted at `point` through a loop device of its own, until
    the block ends."""

    def __init__(self, kind, image, point):
        self.kind, self.image, self.point = kind, image, point
        os.makedirs(point, exist_ok=True)
        self.device = attach(image)
        try:
            run("mount", "-t", kind, "-o", KINDS[kind].options, self.device, point)
        except Exception:
            detach(self.device, image, kind)
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if self.device:
            device, self.device = self.device, None
            run("umount", self.point)
            detach(device, self.image, self.kind)


def make_image(kind, path, fill):
    """A file system of `kind` made on a new sparse image at `path`;
    `fill(root)` lays out its first files, which are then on the image."""
    with open(path, "wb") as sparse:
        sparse.truncate(KINDS[kind].size)
    run(*KINDS[kind].mkfs, path)
    with Mounted(kind, path, path + ".mount") as disk:
        fill(disk.point)
    os.rmdir(path + ".mount")


def copy_image(source, target):
    """A copy of a sparse image that stays sparse."""
    run("cp", "--sparse=always", source, target)


class CutDisk:
    """A copy of `template`, served as a disk by the power-cut file system
    and mounted at `self.point`: the power goes after `cut_after` writes and
    flushes of the disk counted from the end of the mount, or right after
    `cut_after_flush` flushes, or at cut()."""

    def __init__(self, kind, template, work, cut_after=None, keep_seed=None,
                 cut_after_flush=None):
        self.kind = kind
        self.backing = os.path.join(work, "backing")
        self.point = os.path.join(work, "disk")
        shutil.rmtree(self.backing, ignore_errors=True)
        os.makedirs(self.backing)
        copy_image(template, self.image)
        self.server = PowerCutDisk(self.backing, os.path.join(work, "served"), cut_after,
                                   keep_seed, image=IMAGE, cut_after_flush=cut_after_flush)
        self.mounted = None
        try:
            self.mounted = Mounted(kind, os.path.join(self.server.point, IMAGE), self.point)
        finally:
            if not self.mounted:
                self.server.cut()
        self.server.count_from_now()

    @property
    def image(self):
        """The image as the disk holds it: after cut(), as it held it at the cut."""
        return os.path.join(self.backing, IMAGE)

    def cut(self):
        """Cuts the power now, if it is not gone yet; unmounts the file
        system, which finds every write refused; and returns the server's
        figures once the image holds what the disk held."""
        if not self.mounted:
            return self.figures
        self.server.cut_now()
        try:
            self.mounted.close()
        finally:
            self.mounted = None
            self.figures = self.server.cut()
        return self.figures

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.cut()


def fsck_fault(kind, image, point):
    """Mounts the image once, so that its journal is replayed (the fsck tools
    report an unreplayed journal as a fault), then checks it: None when it is
    clean, else what the check said."""
    with Mounted(kind, image, point):
        pass
    done = subprocess.run(list(KINDS[kind].fsck) + [image], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return None if done.returncode == 0 else "{} exit {}: {}".format(
        KINDS[kind].fsck[0], done.returncode, done.stdout[-1500:])

