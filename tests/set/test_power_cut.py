"""snmpcfg-set over 1,000 devices on a file system whose power is cut at
seeded points across the run, in its batches and between them; a
longer exploration is bench/power_cut_bench.py."""

import os
import random
import tempfile
import unittest

from power_cut_disk import why_not_here
from power_cut_run import Fleet
from set_fixture import PROGRAM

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

    def test_every_change_reported_survives_the_cut(self):
        total = self.fleet.boundaries()
        generator = random.Random(SEED)
        # The power goes at points drawn across the whole run, with nothing
        # unflushed kept, and with a random half of it kept, as a disk that
        # wrote some of its cache before the cut would; and once after the end.
        points = [(generator.randrange(total), None) for _ in range(10)]
        points += [(generator.randrange(total), generator.randrange(1 << 16)) for _ in range(6)]
        points.append((None, None))
        print("seed", SEED, "boundaries in a whole run", total)
        for point, keep in points:
            with self.subTest(point=point, keep=keep):
                verdict = self.fleet.crash_at(point, keep)
                self.assertEqual(verdict.faults[:10], [], "{} faults, {} changes lost".format(
                    len(verdict.faults), verdict.lost))
