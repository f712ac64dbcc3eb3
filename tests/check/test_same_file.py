"""snmpcfg-check over addresses that name one file, and over files that
another user holds locked: each file is read and its agent asked once,
every address that names it is told the same verdict, a locked file
holds up no other device, and one locked all along is no verdict."""

import json
import os
import subprocess
import tempfile
import unittest

from lock_holder import hold_as_nobody
from other_user import folder_with_links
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

    def check(self, *names, timeout=8, folder=None):
        result = subprocess.run([PROGRAM, "--folder", folder or self.folder, "--json", "--timeout", "2",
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

    def test_a_link_speaks_for_itself_and_costs_no_device_its_turn(self):
        """Each device's file is read under its own name, whatever links
        lead to it; a link that the store follows is told its file's verdict,
        and one that it refuses (another user's, in a sticky shared folder,
        or on the way of a chain) is refused alone."""
        refused = ("file-problem", "cannot read the settings file {}1.0.0.1.cfg: Permission denied")
        ok = ("ok", None)
        cases = [  # name, sticky shared folder, links (name, target, nobody's), arguments, verdicts
            ("a link listed before its file", False, [("127.0.0.9", "127.0.0.1", False)],
             ["127.0.0.9", "127.0.0.1"], {"127.0.0.9": ok, "127.0.0.1": ok}),
            ("another user's link in a sticky folder", True, [("1.0.0.1", "127.0.0.1", True)], ["--all"],
             {"1.0.0.1": refused, "127.0.0.1": ok}),
            ("a chain through another user's link", True,
             [("1.0.0.1", "1.0.0.2", True), ("1.0.0.2", "127.0.0.1", False)], ["--all"],
             {"1.0.0.1": refused, "1.0.0.2": ok, "127.0.0.1": ok}),
        ]
        os.chmod(self.work.name, 0o755)
        for n, (name, sticky, links, arguments, verdicts) in enumerate(cases):
            with self.subTest(name):
                folder = "{}case{}/".format(self.folder, n)
                folder_with_links(self, folder, sticky, links)
                self.device("case{}/127.0.0.1".format(n), 0o644)
                asked = self.agent.requests
                status, lines = self.check(*arguments, folder=folder)
                self.assertEqual([line["address"] for line in lines], list(verdicts))
                for line in lines:
                    verdict, reason = verdicts[line["address"]]
                    self.assertEqual(line["verdict"], verdict, line)
                    if reason:
                        self.assertEqual(line["reason"], reason.format(folder))
                    # The agent is named where the line's address is not the one asked.
                    self.assertEqual(line.get("agent"), None if line["address"] == "127.0.0.1" or reason
                                     else "127.0.0.1")
                self.assertEqual(status, 1 if refused in verdicts.values() else 0)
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

    def test_a_file_locked_all_along_leaves_the_monitoring_engine_unknown(self):
        os.chmod(self.work.name, 0o755)
        for name in ("d0", "d1", "d2"):
            self.device(name, 0o644)
        hold_as_nobody(self, [self.folder + "d1.cfg"])
        result = subprocess.run([PROGRAM, "--folder", self.folder, "--monitoring", "--timeout", "2",
                                 "--retries", "0", "d0", "d1", "d2"], capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(result.returncode, 3, result.stdout)
        self.assertTrue(result.stdout.startswith(
            "SNMPCFG UNKNOWN - 2 of 2 devices answer; 1 settings file stayed locked: d1 | "
            "'answering'=2;;;0;3 'failing'=0;;0;0;3 "), result.stdout)
        self.assertIn(" 'file-problem'=1;;;0;3 ", result.stdout)


if __name__ == "__main__":
    unittest.main()
