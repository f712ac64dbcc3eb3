#!/usr/bin/env python3
"""Power cuts at many seeded points of snmpcfg-set runs over 1,000 devices on
the tests' power-cut file system (tests/support/power_cut), the longer
exploration beside tests/set/test_power_cut.py. Half the points keep nothing
that was not flushed, half keep a random half of it. Each point is judged as
the test judges it (tests/set/power_cut_run.py).

Prints the crash points tried, the files checked, the devices reported
changed, the acknowledged changes lost and the other faults. Needs root and
/dev/fuse. --program runs another build of snmpcfg-set (an older one, to see
what it lost).

Usage: bench/power_cut_bench.py [BUILD_DIR] [--points N] [--seed S] [--program PATH]"""

import argparse
import os
import random
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "set"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--points", type=int, default=300)
    parser.add_argument("--seed", type=int, default=2025)
    parser.add_argument("--devices", type=int, default=1000)
    parser.add_argument("--program")
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    os.environ.setdefault("SNMPCFG_SET", os.path.join(build, "snmpcfg-set"))
    os.environ.setdefault("SNMPCFG_POWER_CUT_FS",
                          os.path.join(build, "tests", "support", "power_cut", "power_cut_fs"))
    from power_cut_disk import why_not_here  # noqa: E402  (reads the environment)
    from power_cut_run import Fleet  # noqa: E402
    if why_not_here():
        sys.exit("cannot run here: " + why_not_here())

    work = tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    fleet = Fleet(work.name, arguments.devices, program=arguments.program)
    total = fleet.boundaries()
    generator = random.Random(arguments.seed)
    totals = {"points": 0, "files": 0, "reported": 0, "lost": 0, "faults": 0, "bad points": 0}
    started = time.monotonic()
    for n in range(arguments.points):
        keep = generator.randrange(1 << 16) if n % 2 else None
        verdict = fleet.crash_at(generator.randrange(total + 1), keep)
        totals["points"] += 1
        totals["files"] += verdict.files_checked
        totals["reported"] += verdict.reported_changed
        totals["lost"] += verdict.lost
        totals["faults"] += len(verdict.faults)
        totals["bad points"] += bool(verdict.faults)
        if verdict.faults and totals["bad points"] <= 5:
            print("cut after {} of {}{}: {}".format(verdict.point, total,
                                                     ", half kept" if keep is not None else "",
                                                     verdict.faults[0]))
    print("program {}, seed {}, {} boundaries in a whole run".format(
        arguments.program or os.environ["SNMPCFG_SET"], arguments.seed, total))
    print("crash points tried {points}, files checked {files}, devices reported changed "
          "{reported}, acknowledged changes lost {lost}, faults {faults} at {bad points} "
          "points".format(**totals))
    print("{:.0f} s".format(time.monotonic() - started))


if __name__ == "__main__":
    main()
