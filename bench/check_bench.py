#!/usr/bin/env python3
"""Throughput of snmpcfg-check --all against one snmpd that answers on every
loopback address, beside the way a user would otherwise script it: Net-SNMP's
snmpget once per device, 64 at a time with xargs -P 64, over the same files.

Runs, each on N device files for 127.w.x.y:
  SNMPv2c   N = 1,000 and 10,000, and 100,000 for snmpcfg-check alone
            (its peak memory over a large fleet; snmpget would take minutes)
  SNMPv3    N = 1,000, authPriv (HMAC-MD5, CBC-DES)
  silent    N = 1,000 devices behind a UDP socket that never answers,
            --timeout 1 --retries 0 --jobs 256 (ideal: 1000/256 x 1 s)
and prints wall time, checks per second and peak memory (the largest
resident set of one process, from /usr/bin/time) for each.

Every packet goes to 127.0.0.0/8. snmpd listens on the wildcard address,
the only way for one agent to take all of 127/8, and answers the community
only to requests from 127.0.0.0/8.

Usage: bench/check_bench.py [BUILD_DIR]   (default: build)"""

import os
import shlex
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "check"))
from snmp_agent import Agent, User, free_udp_port, settings_file  # noqa: E402

COMMUNITY = "bench-community"
USER = User("benchdes", "MD5", "bench-auth-pass", "DES", "bench-priv-pass")
SYSTEM_OIDS = "1.3.6.1.2.1.1.5.0 1.3.6.1.2.1.1.1.0 1.3.6.1.2.1.1.2.0 1.3.6.1.2.1.1.3.0"


def loopback_addresses(count):
    """127.w.x.y with y from 1 to 254, x from 1 to 255 and w from 0: all on
    the loopback device."""
    per_w = 254 * 255
    return ["127.{}.{}.{}".format(i // per_w, 1 + i % per_w // 254, 1 + i % 254) for i in range(count)]


def write_files(folder, count, port, version):
    os.makedirs(folder)
    for address in loopback_addresses(count):
        if version == "3":
            settings_file(os.path.join(folder, address + ".cfg"), address, port, "3", user=USER)
        else:
            settings_file(os.path.join(folder, address + ".cfg"), address, port, version, community=COMMUNITY)


def built_program(name):
    """The program in the build folder that the command line names (default: build)."""
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    program = os.path.abspath(os.path.join(build, name))
    if not os.access(program, os.X_OK):
        sys.exit("missing " + program)
    return program


def timed(command, **kwargs):
    """Wall seconds and peak resident kilobytes of one command."""
    started = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, **kwargs)
    wall = time.monotonic() - started
    peak_kb = int(result.stderr.strip().splitlines()[-1])
    return wall, peak_kb, result


def snmpget_lines(count, port, version):
    """One snmpget command line per device, as a user's script would build it."""
    if version == "3":
        options = "-v3 -l authPriv -u {} -a MD5 -A {} -x DES -X {}".format(
            USER.name, USER.auth_password, USER.priv_password)
    else:
        options = "-v2c -c " + COMMUNITY
    return "".join("{} -t 2 -r 1 {}:{} {}\n".format(options, address, port, SYSTEM_OIDS)
                   for address in loopback_addresses(count))


def run_check(program, folder, count, options):
    wall, peak, result = timed([program, "--all", "--folder", folder] + options)
    answered = result.stdout.count(": OK,")
    return wall, peak, answered


def run_snmpget(count, port, version, work):
    commands = os.path.join(work, "snmpget-{}-{}.txt".format(version, count))
    with open(commands, "w") as out:
        out.write(snmpget_lines(count, port, version))
    environment = dict(os.environ, MIBS="", SNMP_PERSISTENT_DIR=os.path.join(work, "snmpget-state"))
    wall, peak, result = timed(["sh", "-c", "xargs -P 64 -L 1 snmpget -On -Cf < " + shlex.quote(commands)],
                               env=environment)
    answered = result.stdout.count(".1.3.6.1.2.1.1.5.0 = ")
    return wall, peak, answered


def row(name, count, wall, peak_kb, answered):
    print("| {:<40} | {:>6} | {:>7.2f} s | {:>8.0f} /s | {:>6.1f} MB | {:>6} |".format(
        name, count, wall, count / wall, peak_kb / 1024, answered), flush=True)


def main():
    program = built_program("snmpcfg-check")
    port = free_udp_port()
    agent = Agent("udp:0.0.0.0:{}".format(port), COMMUNITY, [USER])
    silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    silent.bind(("127.0.0.1", 0))
    silent_port = silent.getsockname()[1]
    try:
        with tempfile.TemporaryDirectory() as work:
            print("| run                                      | devices |    wall   |    checks    |    peak   | answered |")
            print("|------------------------------------------|--------|-----------|-------------|-----------|--------|")
            for count, version, label in ((1000, "1", "SNMPv2c"), (10000, "1", "SNMPv2c"), (1000, "3", "SNMPv3 authPriv")):
                folder = os.path.join(work, "{}-{}".format(version, count))
                write_files(folder, count, port, version)
                row("snmpcfg-check --all, " + label, count, *run_check(program, folder, count, []))
                row("snmpget | xargs -P 64, " + label, count, *run_snmpget(count, port, version, work))
            folder = os.path.join(work, "1-100000")
            write_files(folder, 100000, port, "1")
            row("snmpcfg-check --all, SNMPv2c", 100000, *run_check(program, folder, 100000, []))
            folder = os.path.join(work, "silent")
            os.makedirs(folder)
            for address in loopback_addresses(1000):
                settings_file(os.path.join(folder, address + ".cfg"), "127.0.0.1", silent_port, "1",
                              community=COMMUNITY)
            wall, peak, answered = run_check(program, folder, 1000,
                                             ["--timeout", "1", "--retries", "0", "--jobs", "256"])
            row("snmpcfg-check, 1,000 silent", 1000, wall, peak, answered)
            ideal = 1000 / 256 * 1.0
            print("\nsilent devices: {:.2f} s against the ideal {:.2f} s ({:.2f}x)".format(wall, ideal, wall / ideal))
    finally:
        silent.close()
        agent.stop()


if __name__ == "__main__":
    main()
