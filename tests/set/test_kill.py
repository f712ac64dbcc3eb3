"""SIGKILL at random moments during runs of snmpcfg-set over 1,000 devices:
every file holds one whole record, old or new, and a run afterwards
finishes the job."""

import os
import random
import signal
import subprocess
import tempfile
import time
import unittest

from loop_disk import LoopDisk, why_not_here
from set_fixture import KEYS, PROGRAM, read_record, run, v2c_file

DEVICES = 1000
TAIL = "\n[Site]\nRack=4\n"


def address(number):
    return "10.1.{}.{}".format(number // 250, number % 250 + 1)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class KilledRuns(unittest.TestCase):
    disk = None  # a kind of disk file system to run on; None for the temporary folder

    def setUp(self):
        if self.disk:
            self.mounted = LoopDisk(self.disk)
            self.addCleanup(self.mounted.close)
        self.work = tempfile.TemporaryDirectory(dir=self.mounted.point if self.disk else None)
        self.folder = self.work.name + "/"
        self.addresses = [address(n) for n in range(DEVICES)]
        for a in self.addresses:
            v2c_file(self.folder, a, tail=TAIL)

    def tearDown(self):
        self.work.cleanup()

    def assert_every_file_whole(self, ports):
        names = set(a + ".cfg" for a in self.addresses)
        for name in os.listdir(self.folder):
            # A replacement killed between its naming and its rename stays
            # under a hidden name until the file's next save; the files
            # themselves are never touched.
            self.assertTrue(name in names or name.startswith("."), name)
        for a in self.addresses:
            path = self.folder + a + ".cfg"
            record = read_record(path)
            self.assertEqual([key for key, _ in record], KEYS, path)
            values = dict(record)
            self.assertEqual(values["AgentIP"], a)
            self.assertIn(values["AgentPort"], ports, path)
            with open(path) as source:
                self.assertTrue(source.read().endswith(TAIL), path)

    def test_every_file_is_old_or_new_and_a_second_run_finishes(self):
        started = time.monotonic()
        self.assertEqual(run("--folder", self.folder, "--port", "1000", "--all").returncode, 0)
        duration = time.monotonic() - started
        ports = {"1000"}
        generator = random.Random(int(os.environ.get("SNMPCFG_KILL_SEED", "18")))
        for round_number in range(8):
            port = str(2000 + round_number)
            ports.add(port)
            process = subprocess.Popen([PROGRAM, "--folder", self.folder, "--port", port, "--all"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(generator.uniform(0, duration))
            os.kill(process.pid, signal.SIGKILL)
            process.wait()
            with self.subTest(round=round_number):
                self.assert_every_file_whole(ports)
        finished = run("--folder", self.folder, "--port", "3000", "--all")
        self.assertEqual(finished.returncode, 0, finished.stdout[-2000:])
        self.assert_every_file_whole({"3000"})
        # The run that saved every file again took away what the kills left.
        self.assertEqual([name for name in os.listdir(self.folder) if name.startswith(".")], [])
        again = run("--folder", self.folder, "--port", "3000", "--all")
        self.assertEqual(set(line.split(": ", 1)[1] for line in again.stdout.splitlines()), {"already set"})


@unittest.skipIf(why_not_here("xfs"), why_not_here("xfs"))
class KilledRunsOnXfs(KilledRuns):
    disk = "xfs"


@unittest.skipIf(why_not_here("btrfs"), why_not_here("btrfs"))
class KilledRunsOnBtrfs(KilledRuns):
    disk = "btrfs"
