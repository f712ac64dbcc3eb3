"""What a screen reader gets of a failed save: the message box is an alert
whose labels are the message and, beneath it, the file and the reason."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_failure_probe.py")


def python_with_pyatspi():
    """Debian's python3-pyatspi serves the system's Python, which need not be
    the one running the tests."""
    for python in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([python, "-c", "import pyatspi"], capture_output=True).returncode == 0:
            return python
    raise AssertionError("needs python3-pyatspi")


class FailureSpeech(unittest.TestCase):
    def test_message_and_reason_reach_the_accessibility_bus(self):
        if not shutil.which("dbus-run-session"):
            raise AssertionError("needs dbus-run-session")
        with tempfile.TemporaryDirectory() as folder:
            missing = folder + "/missing/"
            run = subprocess.run(["dbus-run-session", "--", python_with_pyatspi(), PROBE, missing],
                                 capture_output=True, text=True, timeout=90)
            self.assertEqual(run.returncode, 0, run.stderr[-2000:])
            alert = json.loads(run.stdout.strip().splitlines()[-1])
            self.assertEqual(alert["title"], "Snmpcfg")
            self.assertEqual(alert["labels"], ["Setup Failure!", missing + "10.0.0.1.cfg: No such file or directory"])
            self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    unittest.main()
