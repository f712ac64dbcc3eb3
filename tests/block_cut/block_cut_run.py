"""One cut point of a save on a kernel file system whose power is cut at the
block layer (block_disk.py), and its verdict: the file system checks clean;
every file holds one whole record, old or new; whatever was reported saved
(an OK that closed the dialog, a device reported changed) holds its new
record; a second run finishes the job and leaves no temporary file.

The saves: the dialog's OK (the form and the real store, without a window,
in tests/block_cut/press_ok.cpp), and snmpcfg-set over a fleet in batches
(power_cut_run.Fleet, which judges it as it does on the tests' FUSE file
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
from power_cut_run import OLD_PORT, TAIL, Fleet, Job, Verdict  # noqa: E402
from snmp_agent import Agent, User, free_udp_port, settings_file  # noqa: E402

PRESS_OK = os.environ.get("SNMPCFG_PRESS_OK", "")
FOLDER = "devices"  # the settings folder, on the disk
DEVICES = 48
# An open-file limit that leaves room for batches of 16: 48 devices are
# saved in three batches or more, and the renames of each are carried by the
# next batch's flush.
DESCRIPTORS = 160
COMMUNITY = "block-cut-community-7"
USER = "opsblock"
WRONG, RIGHT = "auth-pass-wrong-51", "auth-pass-right-62"
# Every agent answers; on a loaded machine it may take a while.
PATIENT = ("--timeout", "5", "--retries", "1")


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

    def crash_at(self, point, keep_seed=None, after_flush=None):
        """The verdict of a cut after `point` writes and flushes of the disk,
        or right after its `after_flush`-th flush (both None: as soon as the
        workload is done), keeping nothing that was not flushed, or a random
        half of it drawn from `keep_seed`."""
        verdict = Verdict(-1 if point is None else point, flush=after_flush)
        with CutDisk(self.kind, self.template, self.work, point, keep_seed,
                     after_flush) as disk:
            reported = self.workload.run(os.path.join(disk.point, FOLDER))
            verdict.figures = disk.cut()
        check = os.path.join(self.work, "check")
        fault = fsck_fault(self.kind, disk.image, check)
        if fault:
            verdict.faults.append(fault)
        with Mounted(self.kind, disk.image, check):
            self.workload.judge(os.path.join(check, FOLDER), reported, verdict)
        return verdict


def fleet_run(mode, work, on_cleanup):
    """snmpcfg-set over a fleet (power_cut_run.Fleet): its files, its run
    and its verdict. `mode` is "plain", "verify" or "candidates"; the agent
    that the last two ask is started here and stopped by a function handed
    to `on_cleanup`."""
    addresses = ["127.0.9.{}".format(n + 1) for n in range(DEVICES)]
    job, make_file = Job(), device_file
    if mode != "plain":
        port = free_udp_port()
        # One agent on every device's address, on the loopback range.
        listen = ",".join("udp:{}:{}".format(a, port) for a in addresses)
        agent = Agent(listen, COMMUNITY, [User(USER, "SHA", RIGHT)])
        on_cleanup(agent.stop)
    if mode == "verify":
        job = Job(("--port", str(port), "--verify") + PATIENT, "AgentPort", OLD_PORT, str(port))
    elif mode == "candidates":
        job = Job(("--candidates=" + candidates_file(work),) + PATIENT, "AuthPassword", WRONG,
                  RIGHT)

        # The agent refuses the saved password at once, with a report.
        def make_file(folder, address):
            return device_file(folder, address, port, "3", user=User(USER, "SHA", WRONG))

    return Fleet(work, DEVICES, addresses=addresses, job=job, make_file=make_file,
                 descriptors=DESCRIPTORS)


def device_file(folder, address, port=OLD_PORT, version="1", **settings):
    """A device's file as the dialog saves it (SNMPv2c unless told), and
    lines after it."""
    path = os.path.join(folder, address + ".cfg")
    settings.setdefault("community", COMMUNITY)
    settings_file(path, address, port, version, **settings)
    with open(path, "a") as out:
        out.write(TAIL)
    return path


def candidates_file(work):
    """The candidates: one, with the password that the agent takes."""
    path = os.path.join(work, "candidates.ini")
    with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as out:
        out.write("[right]\nAuthPassword={}\n".format(RIGHT))
    return path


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
