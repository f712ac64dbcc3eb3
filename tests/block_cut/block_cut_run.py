"""One cut point of a save on a kernel file system whose power is cut at the
block layer (block_disk.py), and its verdict: the file system checks clean;
every file holds one whole record, old or new; whatever was reported saved
(an OK that closed the dialog, a device reported changed) holds its new
record; a second run finishes the job and leaves no temporary file.

The saves: the dialog's OK (the form and the real store, without a window,
in tests/block_cut/press_ok.cpp), and snmpcfg-set over a fleet in batches
(tests/set/power_cut_run.py judges it as it does on the tests' FUSE file
system). And a control that writes and renames without flushing, which must
lose files: the cuts find what a save does not make durable.

Shared by tests/block_cut/test_block_cut.py and bench/block_cut_bench.py."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "set"))
sys.path.insert(0, os.path.join(HERE, "..", "check"))

from block_disk import CutDisk, Mounted, fsck_fault, make_image  # noqa: E402
from power_cut_run import Verdict  # noqa: E402
from snmp_agent import settings_file  # noqa: E402

PRESS_OK = os.environ.get("SNMPCFG_PRESS_OK", "")
FOLDER = "devices"  # the settings folder, on the disk


class Scene:
    """A disk of one kind with a workload's first files on it, and its cut points.

    A workload has fill(folder), which lays out its first files; run(folder),
    which runs it on the disk whose power is to be cut and returns what was
    reported; and judge(folder, reported, verdict), which judges the folder
    after the cut and runs it again."""

    def __init__(self, kind, work, workload):
        self.kind, self.work, self.workload = kind, work, workload
        self.template = os.path.join(work, "template")
        make_image(kind, self.template, lambda root: workload.fill(os.path.join(root, FOLDER)))

    def crash_at(self, point, keep_seed=None):
        """The verdict of a cut after `point` writes and flushes of the disk
        (None: as soon as the workload is done), keeping nothing that was not
        flushed, or a random half of it drawn from `keep_seed`."""
        verdict = Verdict(-1 if point is None else point)
        with CutDisk(self.kind, self.template, self.work, point, keep_seed) as disk:
            reported = self.workload.run(os.path.join(disk.point, FOLDER))
            verdict.figures = disk.cut()
        check = os.path.join(self.work, "check")
        fault = fsck_fault(self.kind, disk.image, check)
        if fault:
            verdict.faults.append(fault)
        with Mounted(self.kind, disk.image, check):
            self.workload.judge(os.path.join(check, FOLDER), reported, verdict)
        return verdict


class FleetRun:
    """snmpcfg-set over a fleet (power_cut_run.Fleet): its files, its run
    and its verdict."""

    def __init__(self, fleet):
        self.fleet = fleet

    def fill(self, folder):
        self.fleet.lay_out(folder)

    def run(self, folder):
        return self.fleet.run(folder)

    def judge(self, folder, changed, verdict):
        self.fleet.judge(folder, changed, verdict)


def press_ok(folder, address, port):
    """OK pressed in the dialog on the device's file: whether it closed the
    window, and what it said otherwise."""
    done = subprocess.run([PRESS_OK, folder, address, str(port)], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    return done.returncode == 0 and done.stdout == "closed\n", done.stdout


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


class DialogSave:
    """OK in the dialog on one device's file, its port box changed."""

    ADDRESS = "10.0.0.1"
    OLD_PORT, NEW_PORT = 161, 1161

    def __init__(self, work):
        self.name = self.ADDRESS + ".cfg"
        scratch = os.path.join(work, "scratch")
        self.fill(scratch)
        self.old = read_bytes(os.path.join(scratch, self.name))
        closed, said = press_ok(scratch, self.ADDRESS, self.NEW_PORT)
        if not closed:
            raise RuntimeError("OK did not save on a plain folder: " + said)
        # The stamps are pinned: every save of the new port writes these bytes.
        self.new = read_bytes(os.path.join(scratch, self.name))

    def fill(self, folder):
        os.makedirs(folder, 0o700)
        settings_file(os.path.join(folder, self.name), self.ADDRESS, self.OLD_PORT, "1",
                      community="old-community-1")

    def run(self, folder):
        return press_ok(folder, self.ADDRESS, self.NEW_PORT)

    def judge(self, folder, reported, verdict):
        closed, said = reported
        path = os.path.join(folder, self.name)
        after = read_bytes(path)
        verdict.files_checked = 1
        verdict.reported_changed = int(closed)
        if after not in (self.old, self.new):
            verdict.faults.append("torn: {!r}".format(after[:200]))
        elif closed and after != self.new:
            verdict.lost = 1
            verdict.faults.append("OK closed the window, and the old record is back")
        if not closed and not said.startswith("Setup Failure!"):
            verdict.faults.append("OK neither closed nor failed: " + said)
        # What the cut left, a later OK clears away.
        closed, said = press_ok(folder, self.ADDRESS, self.NEW_PORT)
        if not closed or read_bytes(path) != self.new:
            verdict.faults.append("a second OK did not save: " + said)
        others = sorted(set(os.listdir(folder)) - {self.name})
        if others:
            verdict.faults.append("left beside the file: " + ", ".join(others))


class Unflushed:
    """The control: files replaced by a write and a rename, with no flush at
    all. A cut after it must lose them, or the cuts would find nothing."""

    FILES = 16

    def names(self):
        return ["file{}".format(n) for n in range(self.FILES)]

    def fill(self, folder):
        os.makedirs(folder, 0o700)
        for name in self.names():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(b"old " + name.encode())

    def run(self, folder):
        replaced = []
        for name in self.names():
            try:
                with open(os.path.join(folder, name + ".new"), "wb") as out:
                    out.write(b"new " + name.encode())
                os.rename(os.path.join(folder, name + ".new"), os.path.join(folder, name))
                replaced.append(name)
            except OSError:
                break
        return replaced

    def judge(self, folder, replaced, verdict):
        verdict.files_checked = len(self.names())
        verdict.reported_changed = len(replaced)
        for name in replaced:
            try:
                kept = read_bytes(os.path.join(folder, name))
            except OSError:
                kept = None
            if kept != b"new " + name.encode():
                verdict.lost += 1
                verdict.faults.append("{}: replaced, holds {!r}".format(name, kept))
