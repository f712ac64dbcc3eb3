"""One crash point of snmpcfg-set over many devices on the power-cut file
system, and its verdict: after the cut, every file holds one whole record,
old or new; every device reported changed holds the new one; a second run
finishes the job; and what temporaries the cut left, the next save of their
files removes. Shared by tests/set/test_power_cut.py and the longer
exploration in bench/power_cut_bench.py; the verdict also by the cuts at the
block layer (tests/block_cut)."""

import functools
import os
import resource
import shutil
import subprocess
from dataclasses import dataclass, field

from power_cut_disk import PowerCutDisk
from set_fixture import KEYS, PROGRAM, read_record, v2c_file

TAIL = "\n[Site]\nRack=4\n"
OLD_PORT = "161"
NEW_PORT = "1000"


def address(number):
    return "10.1.{}.{}".format(number // 250, number % 250 + 1)


@dataclass
class Verdict:
    point: int
    figures: dict = field(default_factory=dict)
    files_checked: int = 0
    reported_changed: int = 0
    faults: list = field(default_factory=list)  # what is wrong, one line each
    lost: int = 0  # devices reported changed that hold the old record
    flush: int = None  # the cut came right after this flush of the disk, if it did


def few_descriptors(limit):
    # A batch is as large as the open-file limit leaves room for; 1,024
    # descriptors split 1,000 devices into several batches, as a run over
    # more devices would be split, and 160 make batches of 16.
    resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))


@dataclass(frozen=True)
class Job:
    """What a run is asked to change: its arguments, and the key whose value
    goes from `old` to `new` in each file."""
    arguments: tuple = ("--port", NEW_PORT)
    key: str = "AgentPort"
    old: str = OLD_PORT
    new: str = NEW_PORT


def set_run(folder, arguments, *addresses, program=None, descriptors=1024):
    return subprocess.run([program or PROGRAM, "--folder", folder] + list(arguments)
                          + (list(addresses) or ["--all"]),
                          preexec_fn=functools.partial(few_descriptors, descriptors),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)


def old_file(folder, agent_ip):
    """A device's file before the run: SNMPv2c on the old port."""
    return v2c_file(folder, agent_ip, port=int(OLD_PORT), tail=TAIL)


class Fleet:
    """A folder of device files, made afresh for each crash point, and what
    a run of snmpcfg-set on it must leave. `job` is what the run changes,
    `make_file` writes a device's file as it stands before; the open-file
    limit `descriptors` sets how many devices a batch holds. crash_at() runs
    it on the power-cut file system under `work`."""

    def __init__(self, work, devices, program=None, job=Job(), addresses=None,
                 make_file=old_file, descriptors=1024):
        self.work = work
        self.addresses = addresses or [address(n) for n in range(devices)]
        self.program = program
        self.job = job
        self.descriptors = descriptors
        template = os.path.join(work, "template")
        os.makedirs(template)
        self.files = {}  # each file's name and first bytes
        for a in self.addresses:
            path = make_file(template, a)
            with open(path, "rb") as source:
                self.files[a + ".cfg"] = source.read()
        shutil.rmtree(template)

    def fill(self, backing):
        """Lays the files out afresh in `backing`."""
        shutil.rmtree(backing, ignore_errors=True)
        os.makedirs(backing)
        for name, data in self.files.items():
            descriptor = os.open(os.path.join(backing, name), os.O_WRONLY | os.O_CREAT, 0o600)
            os.write(descriptor, data)
            os.close(descriptor)

    def boundaries(self):
        """How many requests that change or flush something a whole run makes."""
        return self.crash_at(None).figures["boundaries"]

    def crash_at(self, point, keep_seed=None):
        backing = os.path.join(self.work, "backing")
        self.fill(backing)
        verdict = Verdict(point if point is not None else -1)
        with PowerCutDisk(backing, os.path.join(self.work, "mount"), point, keep_seed) as disk:
            changed = self.run(disk.point)
            verdict.figures = disk.cut()
        self.judge(backing, changed, verdict)
        return verdict

    def run(self, folder):
        """The job on `folder`: the devices that the run reported changed."""
        output = self.set_run(folder, self.job.arguments).stdout
        return {line.split(": ", 1)[0] for line in output.splitlines()
                if line.split(": ", 1)[-1].startswith("changed")}

    def set_run(self, folder, arguments, *addresses):
        return set_run(folder + "/", arguments, *addresses, program=self.program,
                       descriptors=self.descriptors)

    def judge(self, folder, changed, verdict):
        """The verdict on what the folder holds after the cut, and after a second run."""
        verdict.reported_changed = len(changed)
        self.check_files(folder, changed, verdict)
        self.check_second_run(folder, verdict)

    def check_files(self, backing, changed, verdict):
        names = {a + ".cfg" for a in self.addresses}
        for name in os.listdir(backing):
            if name not in names and not self.temporary(name):
                verdict.faults.append("stray entry " + name)
        for a in self.addresses:
            path = os.path.join(backing, a + ".cfg")
            verdict.files_checked += 1
            fault = self.whole_record_fault(path, a)
            if fault:
                verdict.faults.append(a + ": " + fault)
            elif a in changed and dict(read_record(path))[self.job.key] != self.job.new:
                verdict.lost += 1
                verdict.faults.append(a + ": reported changed, holds the old record")

    def temporary(self, name):
        # A replacement's hidden name: ".ADDRESS.cfg." and six characters.
        parts = name.rsplit(".", 1)
        return name.startswith(".") and len(parts) == 2 and len(parts[1]) == 6 \
            and parts[0][1:] in {a + ".cfg" for a in self.addresses}

    def whole_record_fault(self, path, agent_ip):
        try:
            with open(path, "rb") as source:
                text = source.read().decode("latin-1")
            record = read_record(path)
        except (OSError, ValueError) as error:
            return "unreadable or no section: " + str(error)
        values = dict(record)
        if [key for key, _ in record] != KEYS or values["AgentIP"] != agent_ip:
            return "not one whole record"
        if values[self.job.key] not in (self.job.old, self.job.new) or not text.endswith(TAIL):
            return "torn: {} {!r}".format(self.job.key, values[self.job.key])
        return None

    def check_second_run(self, backing, verdict):
        """A run straight on the folder finishes the job, and a save of each
        file that kept a temporary removes it."""
        second = self.set_run(backing, self.job.arguments)
        if second.returncode != 0:
            verdict.faults.append("second run: exit {} {}".format(second.returncode,
                                                                  second.stdout[-500:]))
        for a in self.addresses:
            path = os.path.join(backing, a + ".cfg")
            if dict(read_record(path)).get(self.job.key) != self.job.new:
                verdict.faults.append(a + ": not changed by the second run")
        left = [name for name in os.listdir(backing) if name.startswith(".")]
        owners = [name[1:].rsplit(".", 2)[0] for name in left if self.temporary(name)]
        if owners:
            self.set_run(backing, ("--port", str(int(NEW_PORT) + 1)), *owners)
        remaining = [name for name in os.listdir(backing) if name.startswith(".")]
        if remaining:
            verdict.faults.append("temporaries that a save does not remove: "
                                  + ", ".join(remaining[:5]))
