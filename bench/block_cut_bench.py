#!/usr/bin/env python3
"""Power cuts at the block layer under ext4, XFS and Btrfs, many more than
tests/block_cut/test_block_cut.py makes: the dialog's OK at every write and
flush of the disk and right after each flush, each keeping nothing that was
not flushed and again a random half of it; snmpcfg-set (plain, --verify,
--candidates) at seeded points, a third of them anywhere in the run, a third
right after a flush, a third keeping a random half of what was not flushed;
and the control, which renames without flushing, at the same kinds of
points. Each point is judged as the tests judge it
(tests/block_cut/block_cut_run.py).

Prints, for each file system and save, the cut points tried, the time per
point, the files checked, the saves reported (OKs that closed the window,
devices reported changed), those lost, and the points with any other fault.
Needs root, /dev/fuse and loop devices.

Usage: bench/block_cut_bench.py [BUILD_DIR] [--kinds ext4,xfs,btrfs]
           [--saves dialog,plain,verify,candidates,control] [--points N] [--seed S]"""

import argparse
import contextlib
import os
import random
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "block_cut"))


def dialog_cuts(end, generator):
    """Every write and flush, and right after each flush; each keeping nothing
    unflushed, then a random half of it."""
    cuts = [(point, None, None) for point in range(end.figures["boundaries"])]
    cuts += [(None, None, flush) for flush in range(1, end.figures["file_flushes"] + 1)]
    return cuts + [(point, generator.randrange(1 << 16), flush) for point, _, flush in cuts]


def seeded_cuts(end, generator, points):
    """Anywhere, right after a flush, and anywhere keeping a random half."""
    total, flushes = end.figures["boundaries"], end.figures["file_flushes"]
    cuts = []
    for n in range(points if total else 0):
        if n % 3 == 1 and flushes:
            cuts.append((None, None, generator.randrange(flushes) + 1))
        else:
            keep = generator.randrange(1 << 16) if n % 3 == 2 else None
            cuts.append((generator.randrange(total), keep, None))
    return cuts


def explore(kind, save, points, seed):
    import block_cut_run as run  # noqa: E402  (reads the environment)
    with contextlib.ExitStack() as stack:
        work = stack.enter_context(tempfile.TemporaryDirectory(
            dir="/dev/shm" if os.path.isdir("/dev/shm") else None))
        workload = {"dialog": lambda: run.DialogSave(work),
                    "control": run.Unflushed}.get(
            save, lambda: run.fleet_run(save, work, stack.callback))()
        scene = run.Scene(kind, work, workload)
        started = time.monotonic()
        end = scene.crash_at(None)
        generator = random.Random(seed)
        cuts = dialog_cuts(end, generator) if save == "dialog" else \
            seeded_cuts(end, generator, points)
        verdicts = [end] + [scene.crash_at(*cut) for cut in cuts]
        seconds = time.monotonic() - started
    lost = sum(v.lost for v in verdicts)
    other = [v for v in verdicts if len(v.faults) > v.lost]
    print("{} {}: {} writes and flushes ({} flushes) in a whole run; {} cut points, {:.2f} s "
          "each; files checked {}, saves reported {}, lost {}, points with other faults "
          "{}".format(kind, save, end.figures["boundaries"], end.figures["file_flushes"],
                      len(verdicts), seconds / len(verdicts),
                      sum(v.files_checked for v in verdicts),
                      sum(v.reported_changed for v in verdicts), lost, len(other)), flush=True)
    for verdict in [v for v in verdicts if v.faults][:3]:
        print("  cut after {} (flush {}, kept {}): {}".format(
            verdict.point, verdict.flush, verdict.figures.get("kept"), verdict.faults[0][:300]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--kinds", default="ext4,xfs,btrfs")
    parser.add_argument("--saves", default="dialog,plain,verify,candidates,control")
    parser.add_argument("--points", type=int, default=100, help="per run of snmpcfg-set")
    parser.add_argument("--seed", type=int, default=2025)
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    os.environ.setdefault("SNMPCFG_SET", os.path.join(build, "snmpcfg-set"))
    os.environ.setdefault("SNMPCFG_POWER_CUT_FS",
                          os.path.join(build, "tests", "support", "power_cut", "power_cut_fs"))
    os.environ.setdefault("SNMPCFG_PRESS_OK", os.path.join(build, "tests", "block_cut", "press_ok"))
    from block_disk import why_not_here  # noqa: E402  (reads the environment)
    for kind in arguments.kinds.split(","):
        if why_not_here(kind):
            print("{}: cannot run here: {}".format(kind, why_not_here(kind)))
            continue
        for save in arguments.saves.split(","):
            explore(kind, save, arguments.points, arguments.seed)


if __name__ == "__main__":
    main()
