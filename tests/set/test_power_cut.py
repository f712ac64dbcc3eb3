"""snmpcfg-set over 1,000 devices on a file system whose power is cut at
seeded points across the run, in its batches and between them; a
longer exploration is bench/power_cut_bench.py."""

import ctypes
import errno
import json
import os
import random
import tempfile
import unittest

from power_cut_disk import PowerCutDisk, why_not_here
from power_cut_run import Fleet
from set_fixture import PROGRAM, read_bytes, read_record, run, v2c_file

DEVICES = 1000
SEED = int(os.environ.get("SNMPCFG_POWER_CUT_SEED", "25"))


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
@unittest.skipIf(why_not_here(), why_not_here())
class PowerCutRuns(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
        self.fleet = Fleet(self.work.name, DEVICES)

    def tearDown(self):
        self.work.cleanup()

    # Every change reported survives a cut at points drawn across the whole
    # run, with nothing unflushed kept, and with a random half of it kept,
    # as a disk that wrote some of its cache before the cut would; and a cut
    # after the end. Three tests, so that they run side by side.
    def test_cuts_that_keep_nothing_unflushed(self):
        self.cut_at_each(self.points()[0])

    def test_cuts_that_keep_a_random_half_of_the_unflushed(self):
        self.cut_at_each(self.points()[1])

    def test_a_cut_after_the_end(self):
        self.cut_at_each([(None, None)])

    def points(self):
        """The same seeded points in every test: (boundary, keep seed) pairs."""
        total = self.fleet.boundaries()
        generator = random.Random(SEED)
        print("seed", SEED, "boundaries in a whole run", total)
        nothing_kept = [(generator.randrange(total), None) for _ in range(10)]
        half_kept = [(generator.randrange(total), generator.randrange(1 << 16)) for _ in range(6)]
        return nothing_kept, half_kept

    def cut_at_each(self, points):
        for point, keep in points:
            with self.subTest(point=point, keep=keep):
                verdict = self.fleet.crash_at(point, keep)
                self.assertEqual(verdict.faults[:10], [], "{} faults, {} changes lost".format(
                    len(verdict.faults), verdict.lost))


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
@unittest.skipIf(why_not_here(), why_not_here())
class FailedFolderFlush(unittest.TestCase):
    """On a file system whose folder flushes fail, a run puts each new
    record in place but cannot make it durable: the device is told so, with
    the new record's keys, and is not counted as changed."""

    def test_a_record_in_place_but_not_durable_is_told_so(self):
        flush_failed = "; flushing it to disk failed: F{}.cfg: Input/output error"
        created = ("AgentIP  -> 10.0.0.7, AgentPort  -> 1161, Version  -> 0, AuthProtocol  -> 0, PrivProtocol  -> 0, "
                   "SecurityLevel  -> 0, GetCommStr (changed)")
        cases = [  # name, arguments, the device, what its line says
            ("a changed record", ["10.0.0.1"], "10.0.0.1",
             "10.0.0.1: in place, not known to be durable, AgentPort 161 -> 1161" + flush_failed.format("10.0.0.1")),
            ("a new record", ["--create", "10.0.0.7"], "10.0.0.7",
             "10.0.0.7: in place, not known to be durable, " + created + flush_failed.format("10.0.0.7")),
            ("a changed record, as JSON", ["--json", "10.0.0.1"], "10.0.0.1", json.dumps({
                "address": "10.0.0.1", "result": "not-durable",
                "reason": "F10.0.0.1.cfg: Input/output error",
                "changes": [{"key": "AgentPort", "old": "161", "new": "1161"}]}, separators=(",", ":"))),
        ]
        for name, arguments, device, line in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                backing = work + "/backing/"
                os.mkdir(backing)
                old = read_bytes(v2c_file(backing, "10.0.0.1"))
                with PowerCutDisk(backing, work + "/disk", fail_folder_flush=True) as disk:
                    folder = disk.point + "/"
                    result = run("--folder", folder, "--port", "1161", *arguments)
                    self.assertEqual((result.returncode, result.stdout.replace(folder, "F")), (1, line + "\n"))
                    self.assertEqual(dict(read_record(folder + device + ".cfg"))["AgentPort"], "1161")
                    disk.cut()
                # The power cut takes back what no flush made durable.
                self.assertEqual(read_bytes(backing + "10.0.0.1.cfg"), old)
                self.assertEqual(os.path.exists(backing + "10.0.0.7.cfg"), False)


def flush_folder(folder):
    descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(descriptor)
    os.close(descriptor)


def write(path, data, flush=False):
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.write(descriptor, data)
    if flush:
        os.fsync(descriptor)
    os.close(descriptor)


def syncfs(path):
    """syncfs(2) on the file system that holds `path`: its result."""
    descriptor = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        return ctypes.CDLL(None, use_errno=True).syncfs(descriptor)
    finally:
        os.close(descriptor)


@unittest.skipIf(why_not_here(), why_not_here())
class PowerCutDiskPromise(unittest.TestCase):
    """What the file system under the tests above keeps through a cut: what
    was flushed, and nothing else."""

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.backing = os.path.join(self.work.name, "backing")

    def tearDown(self):
        self.work.cleanup()

    def after_cut(self, steps, **cut):
        """The backing folder's files after `steps` ran on the mount and the
        power was cut: name -> bytes."""
        os.makedirs(self.backing, exist_ok=True)
        for name in os.listdir(self.backing):
            os.unlink(os.path.join(self.backing, name))
        with open(os.path.join(self.backing, "old"), "wb") as old:
            old.write(b"old")
        with PowerCutDisk(self.backing, os.path.join(self.work.name, "mount"), **cut) as disk:
            steps(disk.point)
        files = {}
        for name in os.listdir(self.backing):
            with open(os.path.join(self.backing, name), "rb") as source:
                files[name] = source.read()
        return files

    def test_only_what_was_flushed_survives(self):
        def replaced(flush_file, flush_names):
            def steps(point):
                write(point + "/tmp", b"new", flush_file)
                os.rename(point + "/tmp", point + "/old")
                if flush_names:
                    flush_folder(point)
            return steps

        cases = [
            ("a write, not flushed", lambda p: write(p + "/old", b"new"), {"old": b"old"}),
            ("a write, flushed", lambda p: write(p + "/old", b"new", True), {"old": b"new"}),
            ("a write and syncfs, which the kernel answers without asking",
             lambda p: (write(p + "/old", b"new"), self.assertEqual(syncfs(p), 0)),
             {"old": b"old"}),
            ("a new file flushed, its folder not", lambda p: write(p + "/made", b"x", True),
             {"old": b"old"}),
            ("a new file and its folder flushed",
             lambda p: (write(p + "/made", b"x", True), flush_folder(p)),
             {"old": b"old", "made": b"x"}),
            ("a rename, its folder not flushed", replaced(True, False), {"old": b"old"}),
            ("a rename and its folder flushed", replaced(True, True), {"old": b"new"}),
            ("a rename whose bytes were not flushed", replaced(False, True), {"old": b""}),
        ]
        for name, steps, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.after_cut(steps), expected)

    def test_after_the_cut_point_every_request_fails(self):
        def steps(point):
            # Three requests that change or flush: the truncating open, the write, the fsync.
            write(point + "/old", b"new", True)
            with self.assertRaises(OSError) as refused:
                write(point + "/old", b"newer", True)
            self.assertEqual(refused.exception.errno, errno.EIO)
        self.assertEqual(self.after_cut(steps, cut_after=3), {"old": b"new"})

    def test_what_survives_unflushed_is_drawn_from_the_seed(self):
        def steps(point):
            for n in range(8):
                write("{}/f{}".format(point, n), b"x", True)
        kept = [self.after_cut(steps, keep_seed=seed) for seed in (1, 1, 2)]
        self.assertEqual(kept[0], kept[1])
        self.assertNotEqual(kept[0], kept[2])
        self.assertLess(len(kept[0]), 9)
        self.assertGreater(len(kept[0]), 1)
