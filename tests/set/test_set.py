"""The built snmpcfg-set on real files: results in order, whole-record saves,
nothing touched when nothing changes, --dry-run, --json, --create, the
secrets' sources, the store's refusals, and exit statuses."""

import json
import os
import pty
import select
import stat
import subprocess
import tempfile
import time
import unittest

from set_fixture import (KEYS, PROGRAM, drain_terminal, read_bytes, read_record, run, snapshot, v2c_file,
                         write_private)
from blank_looking import BLANK_LOOKING  # noqa: E402  (beside the checker's tests, as set_fixture finds them)

NEW_COMMUNITY = "new-community-7f3e"
OLD_COMMUNITY = "old-community-1"
AUTH_PASSWORD = "auth-pass-set-5521"


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class Files(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.folder = self.work.name + "/"
        self.secret = write_private(os.path.join(self.work.name, "secret"), NEW_COMMUNITY + "\n")

    def tearDown(self):
        self.work.cleanup()

    def test_results_in_the_order_given_and_only_the_named_keys_change(self):
        tail = "\n[Site]\nRack = 4 \n"
        changed = v2c_file(self.folder, "10.0.0.1", tail=tail)
        v2c_file(self.folder, "10.0.0.2")
        before = dict(read_record(changed))
        result = run("--folder", self.folder, "--port", "1161", "--read-community=" + self.secret,
                     "10.0.0.1", "10.0.0.9", "10.0.0.2", "0.1.2.3")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), [
            "10.0.0.1: changed AgentPort 161 -> 1161, GetCommStr (changed)",
            "10.0.0.9: not changed, no settings file {}10.0.0.9.cfg (--create makes one)".format(self.folder),
            "10.0.0.2: changed AgentPort 161 -> 1161, GetCommStr (changed)",
            "0.1.2.3: not changed, no settings file {}0.1.2.3.cfg (--create makes one)".format(self.folder),
        ])
        after = read_record(changed)
        self.assertEqual([key for key, _ in after], KEYS)
        expected = dict(before, AgentPort="1161", GetCommStr=NEW_COMMUNITY)
        for key, value in after:
            if key not in ("UpdateDate", "UpdateTime"):
                self.assertEqual(value, expected[key], key)
        self.assertNotEqual(dict(after)["UpdateDate"] + dict(after)["UpdateTime"],
                            before["UpdateDate"] + before["UpdateTime"])
        self.assertTrue(read_bytes(changed).endswith(tail.encode()))
        self.assertNotIn(NEW_COMMUNITY, result.stdout + result.stderr)

    def test_a_second_run_touches_nothing(self):
        for address in ("10.0.0.1", "10.0.0.2"):
            v2c_file(self.folder, address)
        arguments = ["--folder", self.folder, "--version", "v3", "--user", "ops", "--auth-protocol=md5",
                     "--auth-password=" + self.secret, "10.0.0.1", "10.0.0.2"]
        self.assertEqual(run(*arguments).returncode, 0)
        before = snapshot(self.folder)
        time.sleep(0.01)
        again = run(*arguments)
        self.assertEqual(again.returncode, 0)
        self.assertEqual(again.stdout, "10.0.0.1: already set\n10.0.0.2: already set\n")
        self.assertEqual(snapshot(self.folder), before)

    def test_dry_run_leaves_every_byte_and_time(self):
        v2c_file(self.folder, "10.0.0.1")
        os.mkdir(os.path.join(self.folder, "10.0.0.3.cfg"))
        for arguments in (["--port", "2000"], ["--read-community=" + self.secret, "--create"],
                          ["--version", "v3", "--user", "ops", "--auth-protocol", "sha", "--json"]):
            with self.subTest(arguments=arguments):
                before = snapshot(self.folder)
                result = run("--folder", self.folder, "--dry-run", *arguments, "10.0.0.1", "10.0.0.2", "10.0.0.3")
                self.assertEqual(snapshot(self.folder), before)
                self.assertNotIn(NEW_COMMUNITY, result.stdout + result.stderr)
        lines = run("--folder", self.folder, "-n", "--port", "2000", "--read-community=" + self.secret,
                    "10.0.0.1").stdout
        self.assertEqual(lines, "10.0.0.1: would change AgentPort 161 -> 2000, GetCommStr (changed)\n")

    def test_json_lines(self):
        v2c_file(self.folder, "10.0.0.1")
        v2c_file(self.folder, "10.0.0.2", port=2000)
        result = run("--folder", self.folder, "--json", "--port", "2000", "--read-community=" + self.secret,
                     "10.0.0.1", "10.0.0.2", "10.0.0.7")
        objects = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual(objects[0], {"address": "10.0.0.1", "result": "changed", "changes": [
            {"key": "AgentPort", "old": "161", "new": "2000"}, {"key": "GetCommStr", "secret": True}]})
        self.assertEqual(objects[1], {"address": "10.0.0.2", "result": "changed", "changes": [
            {"key": "GetCommStr", "secret": True}]})
        self.assertEqual(objects[2]["result"], "not-changed")
        self.assertEqual(result.returncode, 1)
        self.assertNotIn(NEW_COMMUNITY, result.stdout)

    def test_create_gives_a_new_owner_only_file(self):
        # Only for an address that the dialog's address box holds and its OK
        # accepts: OK alone would take a first group of "010", "+10" or "10".
        box = "no file is made for an address that the dialog's address box refuses: "
        refused = [("a/b", "Warning : IP Address is invalid!"),
                   ("224.0.0.1", "Warning : IP Address is invalid!"),
                   ("010.1.1.1", box + "IP Address is 1~223"),
                   ("1.1.1.1.1", box + "Invalid IP Address!"),
                   ("10.x", box + "Invalid IP Address!"),
                   ("+10.1.1.1", box + "Invalid IP Address!"),
                   (" 10.1.1.1", box + "Invalid IP Address!")]
        for dry in (["--dry-run"], []):
            with self.subTest(dry=dry):
                result = run("--folder", self.folder, *dry, "--create", "--port", "1161", "10.0.0.5",
                             *[address for address, _ in refused])
                self.assertEqual(result.stdout.splitlines()[1:],
                                 ["{}: not changed, {}".format(*row) for row in refused])
                self.assertEqual(result.returncode, 1)
        path = self.folder + "10.0.0.5.cfg"
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        record = dict(read_record(path))
        self.assertEqual((record["AgentIP"], record["AgentPort"], record["Version"], record["GetCommStr"]),
                         ("10.0.0.5", "1161", "0", "public"))
        self.assertEqual(sorted(os.listdir(self.folder)), ["10.0.0.5.cfg", "secret"])

    def test_owner_mode_and_links_are_kept(self):
        path = v2c_file(self.folder, "10.0.0.1")
        os.chmod(path, 0o640)
        if os.getuid() == 0:
            os.chown(path, 0, 4242)
        other = self.folder + "other-name"
        os.link(path, other)
        before = os.stat(path)
        self.assertEqual(run("--folder", self.folder, "--port", "1161", "10.0.0.1").returncode, 0)
        after = os.stat(path)
        self.assertEqual((stat.S_IMODE(after.st_mode), after.st_uid, after.st_gid),
                         (0o640, before.st_uid, before.st_gid))
        self.assertIn(b"AgentPort=161\n", read_bytes(other))  # the other name keeps the old record


    def test_progress_line_on_a_terminal_only(self):
        for address in ("10.0.0.1", "10.0.0.2", "10.0.0.3"):
            v2c_file(self.folder, address)
        command = [PROGRAM, "--all", "--folder", self.folder, "--port", "1161"]
        leader, follower = pty.openpty()
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=follower)
        os.close(follower)
        shown = b""
        try:
            output, _ = process.communicate(timeout=30)
            shown += drain_terminal(leader)
        finally:
            os.close(leader)
        self.assertEqual(process.returncode, 0)
        self.assertIn(b"done 3/3, 0 failed", shown)
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown)  # taken away at the end
        self.assertEqual(len(output.decode().splitlines()), 3)
        again = run("--all", "--folder", self.folder, "--port", "1161")
        self.assertEqual(again.stderr, "")  # no terminal, no progress line
        self.assertEqual(again.stdout.count(": already set"), 3)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class StoreRefusals(unittest.TestCase):
    """The store's hostile-folder and failure cases, met through this program:
    each device is reported with the system's reason and its file stays, and
    a dry run reports them alike."""

    def test_each_refusal_names_its_reason(self):
        with tempfile.TemporaryDirectory() as work:
            folder = work + "/"
            read_only = v2c_file(folder, "10.0.1.1")
            os.chmod(read_only, 0o444)
            os.mkdir(folder + "10.0.1.2.cfg")
            os.mkfifo(folder + "10.0.1.3.cfg")
            with open(folder + "10.0.1.4.cfg", "wb") as huge:
                huge.truncate(16 * 1024 * 1024 + 1)
            os.mkdir(folder + "shared")
            os.chmod(folder + "shared", 0o1777)
            cases = {"10.0.1.1": "Permission denied", "10.0.1.2": "Is a directory",
                     "10.0.1.3": "Not a regular file", "10.0.1.4": "File too large"}
            if os.getuid() == 0:
                # In a sticky shared folder, a link that another user planted is not followed.
                os.symlink(read_only, folder + "shared/10.0.1.5.cfg")
                os.lchown(folder + "shared/10.0.1.5.cfg", 65534, 65534)
            before = snapshot(folder)
            # A dry run tells of the same refusals as the run it stands for.
            for dry in ([], ["--dry-run"]):
                with self.subTest(dry=dry):
                    result = run("--folder", folder, *dry, "--port", "1161", *cases)
                    self.assertEqual(result.returncode, 1)
                    lines = result.stdout.splitlines()
                    self.assertEqual(len(lines), len(cases), result.stdout)
                    for line, (address, reason) in zip(lines, cases.items()):
                        self.assertTrue(line.startswith(address + ": not changed, "), line)
                        self.assertIn(reason, line)
                    self.assertEqual(snapshot(folder), before)
            if os.getuid() == 0:
                linked = run("--folder", folder + "shared/", "--port", "1161", "10.0.1.5")
                self.assertIn("10.0.1.5: not changed, cannot read the settings file", linked.stdout)
                self.assertIn("Permission denied", linked.stdout)
                self.assertEqual(snapshot(folder), before)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class Secrets(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.folder = self.work.name + "/"
        v2c_file(self.folder, "10.0.0.1")

    def tearDown(self):
        self.work.cleanup()

    def test_from_standard_input_never_in_the_process_list(self):
        process = subprocess.Popen([PROGRAM, "--folder", self.folder, "--read-community=-",
                                    "--write-community=-", "10.0.0.1"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # It waits for the secrets: what the process list shows of it meanwhile.
        time.sleep(0.2)
        with open("/proc/{}/cmdline".format(process.pid), "rb") as cmdline:
            shown = cmdline.read()
        output, errors = process.communicate(NEW_COMMUNITY + "\r\nwrite-side-2\n", timeout=30)
        self.assertEqual(process.returncode, 0, errors)
        self.assertIn(b"--read-community=-", shown)
        record = dict(read_record(self.folder + "10.0.0.1.cfg"))
        self.assertEqual((record["GetCommStr"], record["SetCommStr"]), (NEW_COMMUNITY, "write-side-2"))
        for secret in (NEW_COMMUNITY, "write-side-2"):
            self.assertNotIn(secret, output + errors)

    def test_typed_at_a_prompt_without_echo(self):
        leader, follower = pty.openpty()
        process = subprocess.Popen([PROGRAM, "--folder", self.folder, "--read-community=-", "10.0.0.1"],
                                   stdin=follower, stdout=subprocess.PIPE, stderr=follower)
        os.close(follower)
        shown = b""
        try:
            while b"Read community: " not in shown:
                ready, _, _ = select.select([leader], [], [], 10)
                self.assertTrue(ready, shown)
                shown += os.read(leader, 1024)
            time.sleep(0.1)  # the echo goes off after the prompt
            os.write(leader, NEW_COMMUNITY.encode() + b"\n")
            output, _ = process.communicate(timeout=30)
            shown += drain_terminal(leader)
        finally:
            os.close(leader)
        self.assertEqual(process.returncode, 0)
        self.assertNotIn(NEW_COMMUNITY.encode(), shown + output)
        self.assertEqual(dict(read_record(self.folder + "10.0.0.1.cfg"))["GetCommStr"], NEW_COMMUNITY)

    def test_a_secret_that_cannot_be_read_stops_the_run(self):
        before = snapshot(self.folder)
        result = run("--folder", self.folder, "--auth-password=" + self.folder + "missing", "10.0.0.1")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "snmpcfg-set: --auth-password: cannot read {}missing: "
                                        "No such file or directory\n".format(self.folder))
        self.assertEqual(snapshot(self.folder), before)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class CommandLine(unittest.TestCase):
    def test_usage_errors_exit_with_2(self):
        for arguments in ([], ["10.0.0.1"], ["--port", "0", "10.0.0.1"], ["--port", "1", "--all", "10.0.0.1"],
                          ["--community", "x", "10.0.0.1"]):
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.endswith("Try 'snmpcfg-set --help' for more information.\n"))

    def test_characters_that_look_like_a_blank_show_as_a_question_mark(self):
        with tempfile.TemporaryDirectory() as work:
            folder = work + "/"
            names = ["127.0.0.1" + c for c in BLANK_LOOKING]
            result = run("--folder", folder, "--port", "1161", *names)
            self.assertEqual(result.stdout.splitlines(), [
                "127.0.0.1?: not changed, no settings file {}127.0.0.1?.cfg (--create makes one)".format(folder)]
                * len(names))
            lines = [json.loads(line) for line in run("--json", "--folder", folder, "--port", "1161", *names)
                     .stdout.splitlines()]
            self.assertEqual([line["address"] for line in lines], names)
            for c in BLANK_LOOKING:
                with self.subTest(character=hex(ord(c))):
                    self.assertEqual(run("--all", "--port", "1161", "--folder", work + c).stderr,
                                     "snmpcfg-set: cannot read the folder {}?/: No such file or directory\n".format(
                                         work))
                    self.assertTrue(run("--bogus" + c, "10.0.0.1").stderr.startswith(
                        'snmpcfg-set: unknown option "--bogus?"\n'))

    def test_help_and_version(self):
        self.assertIn("--read-community=FILE", run("--help").stdout)
        self.assertRegex(run("--version").stdout, r"^snmpcfg-set \d+\.\d+\.\d+\n$")


if __name__ == "__main__":
    unittest.main()
