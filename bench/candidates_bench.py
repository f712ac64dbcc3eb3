#!/usr/bin/env python3
"""snmpcfg-set --candidates over 10,000 SNMPv2c devices on the loopback
range whose saved community is wrong, with three candidates of which only
the third answers: --timeout 1 --retries 0 --jobs 1000, one snmpd answering
all of 127.0.0.0/8.

Each device must wait out three timeouts (its saved settings and the two
wrong candidates) before the third answers, one try at a time. The floor is
those timeouts spread over the jobs in flight, 10,000 x 3 x 1 s / 1000 =
30 s; the ideal adds the answered round trips and the saves, measured as a
run in which every device answers its first try. That run is taken warm,
the best of a few after one that is thrown away: the first run after the
agent starts takes several times as long (the agent and the page cache
warming up) and would make the ideal too large. Prints both, the ratios
against the floor and the ideal, and peak memory (the largest resident
set, from /usr/bin/time).

Usage: bench/candidates_bench.py [BUILD_DIR]   (default: build)"""

import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "check"))
from snmp_agent import Agent, free_udp_port, settings_file  # noqa: E402
from check_bench import built_program, loopback_addresses, timed  # noqa: E402

DEVICES = 10000
JOBS = 1000
TIMEOUT = 1
WRONG_TRIES = 3  # the saved settings and two candidates
WARM_RUNS = 3  # answering runs measured after the one thrown away
RIGHT = "bench-right-community"
CANDIDATES = "[first]\nGetCommStr=bench-wrong-1\n[second]\nGetCommStr=bench-wrong-2\n" \
             "[third]\nGetCommStr=" + RIGHT + "\n"


def write_files(folder, port, community):
    os.makedirs(folder)
    for address in loopback_addresses(DEVICES):
        settings_file(os.path.join(folder, address + ".cfg"), address, port, "1", community=community)


def main():
    program = built_program("snmpcfg-set")
    port = free_udp_port()
    with tempfile.TemporaryDirectory() as work:
        candidates = os.path.join(work, "candidates.ini")
        with open(os.open(candidates, os.O_WRONLY | os.O_CREAT, 0o600), "w") as out:
            out.write(CANDIDATES)
        answering = os.path.join(work, "answering")
        wrong = os.path.join(work, "wrong")
        write_files(answering, port, RIGHT)
        write_files(wrong, port, "bench-saved-wrong")
        agent = Agent("udp:0.0.0.0:{}".format(port), RIGHT)
        try:
            options = ["--timeout", str(TIMEOUT), "--retries", "0", "--jobs", str(JOBS),
                       "--candidates=" + candidates, "--all"]
            answering_runs = [timed([program, "--folder", answering] + options)[0]
                              for _ in range(1 + WARM_RUNS)]
            wall, peak, result = timed([program, "--folder", wrong] + options)
        finally:
            agent.stop()
        changed = result.stdout.count(': changed to candidate "third"')
        answered = min(answering_runs[1:])
        floor = DEVICES * WRONG_TRIES * TIMEOUT / JOBS
        ideal = floor + answered
        print("every device answers its saved settings: {:.2f} s warm (runs: {})".format(
            answered, ", ".join("{:.2f} s".format(run) for run in answering_runs)))
        print("three timeouts each, then the third candidate: {:.2f} s, {} of {} changed, "
              "peak {:.1f} MB".format(wall, changed, DEVICES, peak / 1024))
        print("floor {:.2f} s (the timeouts alone); ratio {:.2f}".format(floor, wall / floor))
        print("ideal {:.2f} s (the floor and the warm answering run); ratio {:.2f}".format(
            ideal, wall / ideal))


if __name__ == "__main__":
    main()
