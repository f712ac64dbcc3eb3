#!/usr/bin/env python3
"""snmpcfg-set over 10,000 device files, beside the floor measured in the
same run: the same 10,000 files' new bytes written to new files and one
sync. Then --verify over 10,000 SNMPv2c devices on the loopback range, with
one snmpd answering all of 127.0.0.0/8 (as bench/check_bench.py does).

Beside the floor, the same bytes renamed over the old files with one sync
shows what the file system itself charges for replacing a file rather than
making one (freeing the old file's blocks; on a disk mounted with online
discard, telling the device about them).

Prints wall time, the ratio to the floor and peak memory (the largest
resident set, from /usr/bin/time) for each run. Every packet goes to
127.0.0.0/8. The files go in a temporary folder: TMPDIR chooses the file
system.

Usage: [TMPDIR=FOLDER] bench/set_bench.py [BUILD_DIR]   (default: build)"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "check"))
from snmp_agent import Agent, free_udp_port, settings_file  # noqa: E402
from check_bench import built_program, loopback_addresses, timed  # noqa: E402

DEVICES = 10000
OLD_COMMUNITY = "bench-old-community"
NEW_COMMUNITY = "bench-new-community"


def write_files(folder, port):
    os.makedirs(folder)
    for address in loopback_addresses(DEVICES):
        settings_file(os.path.join(folder, address + ".cfg"), address, port, "1", community=OLD_COMMUNITY)


def changed_contents(changed):
    """Each changed file's name and bytes, read before any timing starts."""
    contents = []
    for name in sorted(os.listdir(changed)):
        with open(os.path.join(changed, name), "rb") as source:
            contents.append((name, source.read()))
    return contents


def floor(changed, folder):
    """Seconds to write the changed files' bytes to new files and sync once."""
    contents = changed_contents(changed)
    os.makedirs(folder)
    os.sync()
    started = time.monotonic()
    for name, data in contents:
        descriptor = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.write(descriptor, data)
        os.close(descriptor)
    os.sync()
    return time.monotonic() - started


def bare_replacement(changed, folder, port):
    """Seconds to rename the changed files' bytes over a fresh copy of the
    old files, with one sync: no reads, checks or locks."""
    contents = changed_contents(changed)
    write_files(folder, port)
    os.sync()
    started = time.monotonic()
    for name, data in contents:
        temporary = os.path.join(folder, "." + name)
        descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.write(descriptor, data)
        os.close(descriptor)
        os.rename(temporary, os.path.join(folder, name))
    os.sync()
    return time.monotonic() - started


def row(name, wall, peak_kb, note=""):
    print("| {:<46} | {:>7.2f} s | {:>6.1f} MB | {} |".format(name, wall, peak_kb / 1024, note), flush=True)


def main():
    program = built_program("snmpcfg-set")
    port = free_udp_port()
    with tempfile.TemporaryDirectory() as work:
        secret = os.path.join(work, "community")
        with open(secret, "w") as out:
            out.write(NEW_COMMUNITY + "\n")
        print("| run                                            |    wall   |    peak   | note |")
        print("|------------------------------------------------|-----------|-----------|------|")
        for round_number in (1, 2):
            folder = os.path.join(work, "set-{}".format(round_number))
            write_files(folder, port)
            os.sync()
            wall, peak, result = timed([program, "--all", "--folder", folder, "--port", "1161",
                                        "--read-community=" + secret])
            changed = result.stdout.count(": changed ")
            base = floor(folder, os.path.join(work, "floor-{}".format(round_number)))
            bare = bare_replacement(folder, os.path.join(work, "bare-{}".format(round_number)), port)
            row("floor: 10,000 new files and one sync", base, 0)
            row("bare: same bytes renamed over old, one sync", bare, 0,
                "{:.2f}x the floor".format(bare / base))
            row("snmpcfg-set --all, 10,000 files", wall, peak,
                "{} changed, {:.2f}x the floor".format(changed, wall / base))
            for made in ("floor", "bare", "set"):
                shutil.rmtree(os.path.join(work, "{}-{}".format(made, round_number)))
        folder = os.path.join(work, "verify")
        write_files(folder, port)
        agent = Agent("udp:0.0.0.0:{}".format(port), NEW_COMMUNITY)
        try:
            os.sync()
            wall, peak, result = timed([program, "--all", "--folder", folder, "--verify",
                                        "--read-community=" + secret])
            row("snmpcfg-set --verify --all, 10,000 SNMPv2c", wall, peak,
                "{} changed".format(result.stdout.count(": changed ")))
        finally:
            agent.stop()


if __name__ == "__main__":
    main()
