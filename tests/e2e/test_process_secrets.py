"""What the running programs keep to themselves, seen from outside as any
other user of the machine sees them: the command line in the process list,
core dumps, access to their memory, and a save under a file size limit."""

import os
import pwd
import select
import signal
import socket
import subprocess
import tempfile
import unittest

from test_dialog_cycle import STORED_V3, settings_section
from x11_session import DIALOG_TITLE, PROGRAM, SessionTest, exit_code

CHECKER = os.environ.get("SNMPCFG_CHECK", "")
READ_COMMUNITY = "read-7c1e"
WRITE_COMMUNITY = "write-93ab"


def other_user():
    """The command prefix that runs a program as a user who is not root, and
    that user's id: the kernel shows a process that is not dumpable as root's
    in /proc, which can only be told apart for such a user."""
    if os.geteuid() != 0:
        return [], os.geteuid()
    nobody = pwd.getpwnam("nobody")
    return (["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"],
            nobody.pw_uid)


def proc_lines(pid, name):
    with open(f"/proc/{pid}/{name}") as f:
        return f.read().splitlines()


def status_field(pid, field):
    return next(line.split()[1:] for line in proc_lines(pid, "status") if line.startswith(field + ":"))


class KeepsToItself:
    """Checks on a running process of either program."""

    def assert_keeps_to_itself(self, pid, uid):
        core = next(line.split() for line in proc_lines(pid, "limits") if line.startswith("Max core file size"))
        self.assertEqual(core[4:6], ["0", "0"], "soft and hard core size limits")
        ignored = int(status_field(pid, "SigIgn")[0], 16)
        self.assertTrue(ignored & (1 << (signal.SIGXFSZ - 1)), "SIGXFSZ is ignored")
        # Not dumpable: the kernel hands the process's memory and environment
        # in /proc to root, so that its owner's other processes cannot read them.
        self.assertEqual(int(status_field(pid, "Uid")[0]), uid)
        self.assertNotEqual(uid, 0)
        for entry in ("mem", "environ"):
            self.assertEqual(os.stat(f"/proc/{pid}/{entry}").st_uid, 0, entry)


class Dialog(SessionTest, KeepsToItself):
    def test_process_list_shows_the_switch_letters_only(self):
        program, _ = self.open_dialog(DIALOG_TITLE, "/I10.1.2.3", "/R" + READ_COMMUNITY,
                                      "x/W" + WRITE_COMMUNITY, "/S" + self.folder)

        with open(f"/proc/{program.pid}/cmdline", "rb") as f:
            shown = f.read()
        self.assertEqual([a for a in shown.split(b"\0") if a],
                         [PROGRAM.encode(), b"/I10.1.2.3", b"/R", b"x/W", b"/S" + self.folder.encode()])
        listed = subprocess.run(["ps", "-o", "args=", "-p", str(program.pid)], check=True,
                                capture_output=True, text=True).stdout
        self.assertIn("/I10.1.2.3", listed)
        for secret in (READ_COMMUNITY, WRITE_COMMUNITY):
            self.assertNotIn(secret.encode(), shown)
            self.assertNotIn(secret, listed)

        # The dialog still got the write community: OK saves it.
        self.press_and_release("Return")
        self.assertEqual(exit_code(program), 0)
        self.assertEqual(dict(settings_section(self.folder + "10.1.2.3.cfg"))["SetCommStr"], WRITE_COMMUNITY)

    def test_no_core_dump_and_memory_closed_to_the_user(self):
        prefix, uid = other_user()
        program, _ = self.open_dialog(DIALOG_TITLE, "/I10.1.2.3", "/S" + self.folder, runner=prefix)
        self.assert_keeps_to_itself(program.pid, uid)
        self.press_and_release("Escape")
        self.assertEqual(exit_code(program), 0)

    def test_save_past_the_file_size_limit_is_reported_and_leaves_the_old_file(self):
        name = "10.0.0.1.cfg"
        with open(self.folder + name, "wb") as f:
            f.write(STORED_V3)
        # Half the record fits, so the save fails halfway through its write.
        program, window = self.open_dialog(DIALOG_TITLE + "10.0.0.1", "/I10.0.0.1", "/S" + self.folder,
                                           runner=["prlimit", f"--fsize={len(STORED_V3) // 2}"])
        # Not ended by SIGXFSZ: the failure is answered with a message, and
        # the dialog stays open behind it.
        self.ok_is_answered_with_a_message(program, window, close_with="Escape")
        self.press_and_release("Escape")

        self.assertEqual(exit_code(program), 0)
        with open(self.folder + name, "rb") as f:
            self.assertEqual(f.read(), STORED_V3)
        self.assertEqual(os.listdir(self.folder), [name])


class Checker(unittest.TestCase, KeepsToItself):
    def test_no_core_dump_and_memory_closed_to_the_user(self):
        # An agent that never answers keeps the checker waiting while it is looked at.
        silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(silent.close)
        silent.bind(("127.0.0.1", 0))
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        os.chmod(folder.name, 0o755)
        with open(folder.name + "/silent.cfg", "w") as f:
            f.write(f"[Program Information]\nAgentIP=127.0.0.1\nAgentPort={silent.getsockname()[1]}\n"
                    "Version=1\nGetCommStr=public\n")

        prefix, uid = other_user()
        checker = subprocess.Popen([*prefix, CHECKER, "--folder", folder.name, "--timeout", "60",
                                    "--retries", "0", "silent"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(checker.wait)
        self.addCleanup(checker.kill)
        readable, _, _ = select.select([silent], [], [], 30)
        self.assertTrue(readable, "the checker asked the agent")
        self.assert_keeps_to_itself(checker.pid, uid)


if __name__ == "__main__":
    unittest.main()
