"""Settings files held locked by another user, as `flock -x` held by
`nobody` holds them: one process that takes every lock, says so, and holds
them until it is killed."""

import os
import subprocess
import sys

from other_user import as_nobody

# Debian's own, which every user may run (a developer's may sit in root's home).
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

HOLD = """
import fcntl, sys, time
held = [open(path) for path in sys.argv[1:]]
for f in held:
    fcntl.flock(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(120)
"""


def hold_as_nobody(test, paths):
    """Locks the files as `nobody` until the test ends (they must be
    readable by others)."""
    holder = subprocess.Popen(as_nobody() + [PYTHON, "-c", HOLD] + list(paths),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    test.addCleanup(holder.wait)
    test.addCleanup(holder.kill)
    test.assertEqual(holder.stdout.readline(), "held\n")
