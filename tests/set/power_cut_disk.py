"""A folder on the power-cut file system (tests/support/power_cut): mounted
by the test itself over a backing folder, stopped by its process ID, after
which the backing folder holds only what was made durable."""

import os
import signal
import subprocess
import time

SERVER = os.environ.get("SNMPCFG_POWER_CUT_FS", "")


def why_not_here():
    """Why the file system cannot be mounted here, or None."""
    if not SERVER:
        return "needs SNMPCFG_POWER_CUT_FS"
    if os.geteuid() != 0:
        return "mounting a FUSE file system for all users needs root"
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse"
    return None


def mounted(point):
    with open("/proc/self/mountinfo") as table:
        return any(line.split()[4] == point for line in table)


class PowerCutDisk:
    """Serves `backing` at `point` until cut(). cut_after: the power goes after
    that many requests that change or flush something; keep_seed: a random
    half of what was not flushed survives, drawn from that seed. image: the
    one file of `backing` to serve as a disk's image instead of the folder's
    tree, whose requests count from count_from_now() on; cut_after_flush: of
    an image, the power goes right after that many flushes."""

    def __init__(self, backing, point, cut_after=None, keep_seed=None, fail_folder_flush=False,
                 image=None, cut_after_flush=None):
        self.point = os.path.abspath(point)
        self.stats = self.point + ".stats"
        command = [SERVER, backing, self.point, "--stats", self.stats]
        if image is not None:
            command += ["--image", image]
        if cut_after_flush is not None:
            command += ["--cut-after-flush", str(cut_after_flush)]
        if cut_after is not None:
            command += ["--cut-after", str(cut_after)]
        if keep_seed is not None:
            command += ["--keep-seed", str(keep_seed)]
        if fail_folder_flush:
            command.append("--fail-folder-flush")
        os.makedirs(self.point, exist_ok=True)
        self.server = subprocess.Popen(command, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not mounted(self.point):
            if self.server.poll() is not None or time.monotonic() > deadline:
                self.cut()
                raise RuntimeError("the power-cut file system did not mount at " + self.point)
            time.sleep(0.01)

    def count_from_now(self):
        """Of an image: the requests after this one count towards the cut point."""
        self.server.send_signal(signal.SIGUSR1)

    def cut_now(self):
        """Cuts the power here; cut() then lays out what the disk held."""
        self.server.send_signal(signal.SIGUSR2)

    def cut(self):
        """Cuts the power: unmounts, rewinds the backing folder to what was
        durable, and returns the server's figures."""
        if self.server.poll() is None:
            self.server.send_signal(signal.SIGTERM)
        try:
            self.server.wait(timeout=30)
        finally:
            if mounted(self.point):  # a server that died leaves its mount behind
                subprocess.run(["umount", "-l", self.point], check=False)
        figures = {}
        if os.path.exists(self.stats):
            with open(self.stats) as lines:
                figures = {key: int(value) for key, value in (line.split() for line in lines)}
            os.unlink(self.stats)
        return figures

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.cut()
