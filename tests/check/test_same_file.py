"""snmpcfg-check over addresses that name one file, and over files that
another user holds locked: each file is read and its agent asked once,
every address that names it is told the same verdict, and a locked file
holds up no other device."""

import json
import os
import subprocess
import tempfile
import unittest

from lock_holder import hold_as_nobody
from scripted_agent import ScriptedAgent, v2c_response
from snmp_agent import settings_file

PROGRAM = os.environ.get("SNMPCFG_CHECK", "")


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class SameFileAndLocks(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.folder = self.work.name + "/"
        self.agent = ScriptedAgent(lambda request: v2c_response(request, "one", "one agent"))

    def tearDown(self):
        self.agent.stop()
        self.work.cleanup()

    def device(self, name, mode=0o600):
        path = self.folder + name + ".cfg"
        settings_file(path, "127.0.0.1", self.agent.port, "1", community="public")
        os.chmod(path, mode)
        return path

    def check(self, *names, timeout=8):
        result = subprocess.run([PROGRAM, "--folder", self.folder, "--json", "--timeout", "2",
                                 "--retries", "0", *names], capture_output=True, text=True, timeout=timeout)
        return result.returncode, [json.loads(line) for line in result.stdout.splitlines()]

    def test_a_file_named_twice_is_asked_once_and_told_to_each_line(self):
        self.device("one")
        os.symlink("one.cfg", self.folder + "link.cfg")
        # The file and a link to it, in either order, and each again.
        for names in (["one", "link", "one"], ["link", "one", "one"], ["link", "one", "link", "one"]):
            with self.subTest(names=names):
                asked = self.agent.requests
                status, lines = self.check(*names)
                self.assertEqual(status, 0)
                self.assertEqual([line.pop("address") for line in lines], names)
                self.assertEqual([line["verdict"] for line in lines], ["ok"] * len(names))
                for line in lines:
                    line.pop("roundTripMs", None)
                    self.assertEqual(line, lines[0])
                self.assertEqual(self.agent.requests - asked, 1)

    def test_files_locked_by_another_user_hold_up_nothing(self):
        os.chmod(self.work.name, 0o755)
        names = ["d{}".format(n) for n in range(12)]
        locked = {"d2", "d6", "d9"}
        for name in names:
            self.device(name, 0o644)
        hold_as_nobody(self, [self.folder + name + ".cfg" for name in sorted(locked)])
        status, lines = self.check(*names, timeout=20)  # one wait, not one per file
        self.assertEqual(status, 1)
        self.assertEqual([line["address"] for line in lines], names)
        for line in lines:
            if line["address"] in locked:
                self.assertEqual(line["verdict"], "file-problem")
                self.assertIn("Another save holds the file locked", line["reason"])
            else:
                self.assertEqual(line["verdict"], "ok", line)


if __name__ == "__main__":
    unittest.main()
