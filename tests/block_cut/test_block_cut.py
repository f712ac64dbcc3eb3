"""Power cuts at the block layer under ext4, XFS and Btrfs: the dialog's OK
cut at every write and flush that reaches the disk, and snmpcfg-set, in
batches, plain, with --verify and with --candidates, cut at seeded points
across its run. Each point keeps nothing that the disk had not flushed, or a
random half of it, and is judged by block_cut_run.py. A control that renames
without flushing must lose files, and the disk itself keeps what was flushed
and nothing else. A longer exploration is bench/block_cut_bench.py."""

import errno
import os
import random
import tempfile
import time
import unittest

from block_cut_run import PRESS_OK, DialogSave, Scene, Unflushed, fleet_run
from block_disk import IMAGE, why_not_here
import power_cut_disk  # noqa: E402  (beside the set tests, as block_cut_run finds them)
from power_cut_disk import PowerCutDisk  # noqa: E402
from set_fixture import PROGRAM  # noqa: E402

SEED = int(os.environ.get("SNMPCFG_BLOCK_CUT_SEED", "31"))
# Cut points drawn across a run of snmpcfg-set, keeping nothing unflushed:
# after any write or flush, and right after a flush, where what it carried
# is on the disk and the run may just have reported it; and after any,
# keeping a random half of what was not flushed.
ANYWHERE, AFTER_A_FLUSH, HALF_KEPT = 2, 2, 2


class BlockCuts:
    """The cuts on a file system of one kind (`kind`)."""

    kind = None

    def setUp(self):
        why = why_not_here(self.kind)
        if why:
            self.skipTest(why)
        self.work = tempfile.TemporaryDirectory(
            dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
        self.addCleanup(self.work.cleanup)
        self.started = time.monotonic()

    def assert_clean(self, verdicts):
        print("{}: {} cut points in {:.0f} s, {} of them after the save was reported".format(
            self.kind, len(verdicts), time.monotonic() - self.started,
            sum(v.reported_changed > 0 for v in verdicts)))
        for verdict in verdicts:
            with self.subTest(point=verdict.point, flush=verdict.flush,
                              kept=verdict.figures.get("kept")):
                self.assertEqual(verdict.faults[:5], [], "{} faults, {} saves lost".format(
                    len(verdict.faults), verdict.lost))

    def at_seeded_points(self, mode):
        """A run of snmpcfg-set cut as soon as it is done, then at seeded
        points across it."""
        scene = Scene(self.kind, self.work.name, fleet_run(mode, self.work.name, self.addCleanup))
        end = scene.crash_at(None)
        total = end.figures["boundaries"]
        self.assertGreater(end.reported_changed, 0, "nothing was saved with the power on")
        generator = random.Random(SEED)
        flushes = end.figures["file_flushes"]
        print("{}: seed {}, {} writes and flushes in a whole run, {} of them flushes".format(
            self.kind, SEED, total, flushes))
        cuts = [(generator.randrange(total), None, None) for _ in range(ANYWHERE)]
        cuts += [(None, None, generator.randrange(flushes) + 1) for _ in range(AFTER_A_FLUSH)]
        cuts += [(generator.randrange(total), generator.randrange(1 << 16), None)
                 for _ in range(HALF_KEPT)]
        self.assert_clean([end] + [scene.crash_at(*cut) for cut in cuts])

    @unittest.skipUnless(PRESS_OK, "needs SNMPCFG_PRESS_OK")
    def test_the_dialogs_ok_at_every_write_and_flush(self):
        scene = Scene(self.kind, self.work.name, DialogSave(self.work.name))
        end = scene.crash_at(None)
        total = end.figures["boundaries"]
        self.assertEqual(end.reported_changed, 1, "OK did not close the window with the power on")
        self.assertGreaterEqual(total, 2, "an OK writes the record and flushes it")
        verdicts = [end]
        for point in range(total):
            verdicts.append(scene.crash_at(point))
            # And again with a random half of what the disk had not flushed,
            # where it held anything that it had not.
            if verdicts[-1].figures["dropped"]:
                verdicts.append(scene.crash_at(point, keep_seed=SEED + point))
        self.assert_clean(verdicts)

    @unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
    def test_snmpcfg_set_in_batches(self):
        self.at_seeded_points("plain")

    @unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
    def test_snmpcfg_set_verify(self):
        self.at_seeded_points("verify")

    @unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
    def test_snmpcfg_set_candidates(self):
        self.at_seeded_points("candidates")

    def test_the_control_without_flushes_loses_files(self):
        verdict = Scene(self.kind, self.work.name, Unflushed()).crash_at(None)
        print("{}: {} of {} files replaced without a flush were lost".format(
            self.kind, verdict.lost, verdict.reported_changed))
        self.assertEqual(verdict.reported_changed, Unflushed.FILES)
        self.assertGreater(verdict.lost, 0, "nothing unflushed was lost: the cut cut nothing")


class Ext4(BlockCuts, unittest.TestCase):
    kind = "ext4"


class Xfs(BlockCuts, unittest.TestCase):
    kind = "xfs"


class Btrfs(BlockCuts, unittest.TestCase):
    kind = "btrfs"


class BlockStorePromise(unittest.TestCase):
    """What the disk under the tests above keeps through a cut: what an fsync
    of its image made durable, in 4 KiB pieces, and nothing else."""

    PIECE = 4096

    def setUp(self):
        why = power_cut_disk.why_not_here()
        if why:
            self.skipTest(why)
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)
        self.backing = os.path.join(self.work.name, "backing")
        os.mkdir(self.backing)

    def after_cut(self, steps, **cut):
        """The image's pieces, 0 to 7, after `steps(descriptor, disk)` ran on
        the served image and the power was cut: each piece's first byte, and
        the server's figures."""
        with open(os.path.join(self.backing, IMAGE), "wb") as image:
            image.write(b"o" * 8 * self.PIECE)
        with PowerCutDisk(self.backing, os.path.join(self.work.name, "served"), image=IMAGE,
                          **cut) as disk:
            disk.count_from_now()
            descriptor = os.open(os.path.join(disk.point, IMAGE), os.O_RDWR)
            try:
                steps(descriptor, disk)
            finally:
                os.close(descriptor)
            figures = disk.cut()
        with open(os.path.join(self.backing, IMAGE), "rb") as image:
            data = image.read()
        self.assertEqual(len(data), 8 * self.PIECE, "the disk changed its size")
        return bytes(data[n * self.PIECE] for n in range(8)), figures

    def test_only_what_was_flushed_survives(self):
        def write(descriptor, piece, byte):
            os.pwrite(descriptor, byte * self.PIECE, piece * self.PIECE)

        def flushed_then_not(descriptor, _):
            write(descriptor, 0, b"a")
            write(descriptor, 1, b"a")
            os.fsync(descriptor)
            write(descriptor, 1, b"b")
            write(descriptor, 2, b"b")
            # What the machine reads back is what it wrote, flushed or not.
            self.assertEqual(os.pread(descriptor, 1, 2 * self.PIECE), b"b")

        kept, figures = self.after_cut(flushed_then_not)
        self.assertEqual(kept, b"aaoooooo")
        self.assertEqual((figures["writes"], figures["file_flushes"], figures["dropped"]), (4, 1, 2))

    def test_after_the_cut_point_every_write_and_flush_fails(self):
        def steps(descriptor, _):
            os.pwrite(descriptor, b"a" * self.PIECE, 0)
            os.fsync(descriptor)
            for refused in (lambda: os.pwrite(descriptor, b"b" * self.PIECE, self.PIECE),
                            lambda: os.fsync(descriptor)):
                with self.assertRaises(OSError) as error:
                    refused()
                self.assertEqual(error.exception.errno, errno.EIO)
            self.assertEqual(os.pread(descriptor, 1, 0), b"a")

        self.assertEqual(self.after_cut(steps, cut_after=2)[0], b"aooooooo")

    def test_what_survives_unflushed_is_drawn_from_the_seed(self):
        def steps(descriptor, _):
            # Unaligned: a write that straddles pieces tears at their edges.
            os.pwrite(descriptor, b"n" * (8 * self.PIECE - 2), 1)

        kept = [self.after_cut(steps, keep_seed=seed)[0] for seed in (1, 1, 2)]
        self.assertEqual(kept[0], kept[1])
        self.assertNotEqual(kept[0], kept[2])
        self.assertIn(b"n", kept[0])
        self.assertIn(b"o", kept[0])

    def test_a_cut_by_signal_refuses_what_comes_after(self):
        def steps(descriptor, disk):
            os.pwrite(descriptor, b"a" * self.PIECE, 0)
            os.fsync(descriptor)
            os.pwrite(descriptor, b"b" * self.PIECE, self.PIECE)
            disk.cut_now()
            with self.assertRaises(OSError) as error:
                os.fsync(descriptor)
            self.assertEqual(error.exception.errno, errno.EIO)

        self.assertEqual(self.after_cut(steps)[0], b"aooooooo")


if __name__ == "__main__":
    unittest.main()
