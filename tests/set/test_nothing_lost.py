"""What a careless operator or another user does to a run of snmpcfg-set,
and what must hold all the same: a change saved meanwhile is kept, an
empty secret source changes nothing, a file named twice or locked by
another holds up nothing, a closed output ends the run cleanly, a
temporary file that a killed save left is cleaned up, and a record that
the dialog cannot read says which key is at fault."""

import fcntl
import os
import pty
import pwd
import select
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

from set_fixture import KEYS, PROGRAM, read_bytes, read_record, run, v2c_file, write_private

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check"))
from lock_holder import hold_as_nobody  # noqa: E402
from other_user import as_nobody, folder_with_links  # noqa: E402
from scripted_agent import ScriptedAgent, v2c_response  # noqa: E402

DEVICE = "127.0.0.1"  # the scripted agent's
CONTROL = "begins or ends with a control character, which the settings file does not keep"
TOO_LONG = "longer than 4095 bytes, which the settings file cuts"
NEW = "new-community-5b1c"
OTHER = "other-change-93aa"


# Every signal whose default action ends the program. The faults (SIGSEGV,
# SIGBUS, SIGFPE, SIGILL) are left out: a sanitizer build handles them itself.
ENDING_SIGNALS = [
    signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTRAP, signal.SIGABRT, signal.SIGUSR1,
    signal.SIGUSR2, signal.SIGALRM, signal.SIGTERM, signal.SIGSTKFLT, signal.SIGXCPU,
    signal.SIGVTALRM, signal.SIGPROF, signal.SIGPOLL, signal.SIGPWR, signal.SIGSYS,
    signal.SIGRTMIN, signal.SIGRTMIN + 7, signal.SIGRTMAX,
]
STOPPING_SIGNALS = [signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU]
# SIGPIPE the program ignores, and SIGXFSZ its process guard: a closed output
# and a file past the size limit are failed writes, not deaths.
IGNORED_SIGNALS = [signal.SIGPIPE, signal.SIGXFSZ]


def default_signals():
    """Every signal at its default and none blocked, as a login shell's job
    starts: a runner that ignores SIGHUP, say, does not pass that on."""
    for number in range(1, signal.NSIG):
        try:
            signal.signal(number, signal.SIG_DFL)
        except (OSError, ValueError):
            pass  # SIGKILL, SIGSTOP and the C library's own
    signal.pthread_sigmask(signal.SIG_SETMASK, [])


class Folder(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.folder = self.work.name + "/"
        self.secret = write_private(self.work.name + "/secret", NEW + "\n")
        self.other = write_private(self.work.name + "/other", OTHER + "\n")

    def tearDown(self):
        self.work.cleanup()

    def record(self, address):
        return dict(read_record(self.folder + address + ".cfg"))


class HeldAgent:
    """An agent on 127.0.0.1 that answers each request only once the test
    lets it, so that the test can act while a --verify run waits."""

    def __init__(self):
        self.asked = threading.Event()
        self.answer = threading.Event()
        self.agent = ScriptedAgent(self._script)

    def _script(self, request):
        self.asked.set()
        self.answer.wait(20)
        return v2c_response(request, "held", "held agent")

    def stop(self):
        self.answer.set()
        self.agent.stop()


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class ChangedWhileAsked(Folder):
    """--verify saves its change onto the record as it stands at the save."""

    def verify_while(self, meanwhile):
        agent = HeldAgent()
        self.addCleanup(agent.stop)
        v2c_file(self.folder, DEVICE, port=agent.agent.port)
        process = subprocess.Popen([PROGRAM, "--folder", self.folder, "--verify", "--timeout", "20",
                                    "--retries", "0", "--read-community=" + self.secret, DEVICE],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertTrue(agent.asked.wait(20))
        meanwhile()
        agent.answer.set()
        output, errors = process.communicate(timeout=30)
        return process.returncode, output

    def test_each_change_made_meanwhile(self):
        path = self.folder + "127.0.0.1.cfg"
        cases = [
            # what another run does while the agent is asked, the exit status, the line, the file after
            ("write community changed", lambda: self.assertEqual(run(
                "--folder", self.folder, "--write-community=" + self.other, DEVICE).returncode, 0),
             0, DEVICE + ": changed GetCommStr (changed)", {"GetCommStr": NEW, "SetCommStr": OTHER}),
            ("port changed", lambda: self.assertEqual(run(
                "--folder", self.folder, "--port", "2161", DEVICE).returncode, 0),
             1, DEVICE + ": not changed, the settings file changed while its agent was asked; run again "
                "to try the settings it holds now", {"AgentPort": "2161", "GetCommStr": "old-community-1"}),
            ("file removed", lambda: os.unlink(path), 1,
             DEVICE + ": not changed, no settings file {} (--create makes one)".format(path), None),
        ]
        for name, meanwhile, status, line, after in cases:
            with self.subTest(name):
                status_seen, output = self.verify_while(meanwhile)
                self.assertEqual((status_seen, output.splitlines()), (status, [line]))
                if after is None:
                    self.assertFalse(os.path.exists(path))
                    continue
                record = self.record(DEVICE)
                self.assertEqual({key: record[key] for key in after}, after)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class SecretSources(Folder):
    """A source without a line, or a secret that the file would not give
    back, is refused before anything is written, with or without --dry-run."""

    def test_refused_sources_and_texts(self):
        v2c_file(self.folder, "10.0.0.1")
        before = open(self.folder + "10.0.0.1.cfg", "rb").read()
        cases = [
            ("standard input empty", ["--write-community=-"], "", "standard input holds no line"),
            ("empty file", ["--write-community=" + write_private(self.folder + "empty", "")], None,
             "holds no line"),
            ("blank at the end", ["--read-community=" + write_private(self.folder + "blank", "public \n")], None,
             "begins or ends with a blank or a tab"),
            ("tab at the start", ["--auth-password=-"], "\tpass\n", "begins or ends with a blank or a tab"),
            ("NUL inside", ["--read-community=" + write_private(self.folder + "nul", "pub\0lic\n")], None,
             "line break or a NUL byte"),
            ("CR inside", ["--read-community=-"], "pub\rlic\n", "line break or a NUL byte"),
            ("user with a blank", ["--user", "ops "], None, "begins or ends with a blank or a tab"),
            # The file's reader trims every byte up to 0x20 at either end, and
            # cuts a value after 4095 bytes: such a secret would be asked of the
            # agent with one set of bytes and saved with another.
            ("vertical tab at the end", ["--read-community=" + write_private(self.folder + "vt", "rotated\v\n")],
             None, CONTROL),
            ("escape at the start", ["--auth-password=-"], "\x1b[0mpass\n", CONTROL),
            ("byte 1 at the end by /dev/stdin", ["--read-community=/dev/stdin"], "pub\x01\n", CONTROL),
            ("5000-byte community", ["--write-community=" + write_private(self.folder + "long", "c" * 5000 + "\n")],
             None, TOO_LONG),
            ("user with a vertical tab", ["--user", "ops\v"], None, CONTROL),
            ("context name with an escape", ["--context-name", "\x1bctx"], None, CONTROL),
            ("context name of 4096 bytes", ["--context-name", "c" * 4096], None, TOO_LONG),
            ("a line over 64 KiB on standard input", ["--read-community=-"], "c" * 70000 + "\n",
             "standard input holds a line longer than 64 KiB"),
        ]
        for name, options, given, reason in cases:
            for dry in ([], ["--dry-run"]):
                with self.subTest(name, dry=dry):
                    stdin = subprocess.DEVNULL if given is None or given == "" else None
                    result = subprocess.run([PROGRAM, "--folder", self.folder] + dry + options + ["10.0.0.1"],
                                            input=given if given else None, stdin=stdin,
                                            capture_output=True, text=True, timeout=30)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn(reason, result.stderr)
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(open(self.folder + "10.0.0.1.cfg", "rb").read(), before)

    def test_a_secret_typed_at_the_prompt_that_the_file_would_not_keep(self):
        for typed, reason in ((b"rotated\x0b\n", CONTROL), (b"\x1b[0mpass\n", CONTROL)):
            with self.subTest(typed=typed):
                process, leader, _ = self.prompt()
                before = read_bytes(self.folder + "10.0.0.1.cfg")
                os.write(leader, typed)
                output, _ = process.communicate(timeout=30)
                self.assertEqual(process.returncode, 2)
                shown = b""
                while reason.encode() not in shown:
                    self.assertTrue(select.select([leader], [], [], 10)[0], shown)
                    shown += os.read(leader, 1024)
                self.assertEqual(output, b"")
                self.assertEqual(read_bytes(self.folder + "10.0.0.1.cfg"), before)

    def test_one_empty_line_is_an_empty_secret(self):
        v2c_file(self.folder, "10.0.0.1")
        result = run("--folder", self.folder, "--write-community=-", "10.0.0.1", input="\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.record("10.0.0.1")["SetCommStr"], "")

    def prompt(self):
        """The program at its prompt on a terminal of its own, in a process
        group of its own, as a shell's job is, every signal at its default
        whatever the test runs under."""
        v2c_file(self.folder, "10.0.0.1")
        leader, follower = pty.openpty()
        self.addCleanup(os.close, leader)
        self.addCleanup(os.close, follower)
        process = subprocess.Popen([PROGRAM, "--folder", self.folder, "--read-community=-", "10.0.0.1"],
                                   stdin=follower, stdout=subprocess.PIPE, stderr=follower,
                                   process_group=0, preexec_fn=default_signals)
        self.addCleanup(process.stdout.close)
        self.addCleanup(process.kill)
        shown = b""
        while b"Read community: " not in shown:
            self.assertTrue(select.select([leader], [], [], 10)[0], shown)
            shown += os.read(leader, 1024)
        self.wait_for_echo(follower, False)
        return process, leader, follower

    def wait_for_echo(self, follower, on):
        deadline = time.monotonic() + 10
        while bool(termios.tcgetattr(follower)[3] & termios.ECHO) != on and time.monotonic() < deadline:
            time.sleep(0.01)
        return bool(termios.tcgetattr(follower)[3] & termios.ECHO) == on

    def echo(self, follower):
        return bool(termios.tcgetattr(follower)[3] & termios.ECHO)

    def test_each_signal_that_ends_the_program_gives_the_echo_back(self):
        for sent in ENDING_SIGNALS:
            with self.subTest(signal=signal.strsignal(sent)):
                process, _, follower = self.prompt()
                process.send_signal(sent)
                process.wait(timeout=10)
                self.assertEqual(process.returncode, -sent)
                self.assertTrue(self.echo(follower))

    def test_a_prompt_stopped_and_continued_hides_the_secret_again(self):
        process, leader, follower = self.prompt()
        for sent in STOPPING_SIGNALS:
            with self.subTest(signal=sent.name):
                process.send_signal(sent)
                self.assertTrue(self.wait_for_echo(follower, True))
                with open("/proc/{}/stat".format(process.pid)) as status:
                    self.assertEqual(status.read().rsplit(")", 1)[1].split()[0], "T")
                process.send_signal(signal.SIGCONT)
                self.assertTrue(self.wait_for_echo(follower, False))
        os.write(leader, NEW.encode() + b"\n")
        process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(self.record("10.0.0.1")["GetCommStr"], NEW)

    def test_signals_that_the_program_ignores_leave_the_prompt_as_it_is(self):
        process, leader, follower = self.prompt()
        for sent in IGNORED_SIGNALS:
            process.send_signal(sent)
        self.assertFalse(self.echo(follower))
        os.write(leader, NEW.encode() + b"\n")
        process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(self.record("10.0.0.1")["GetCommStr"], NEW)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
@unittest.skipUnless(os.geteuid() == 0, "needs root, to plant another user's files and run as nobody")
class SecretFiles(Folder):
    """A secret's file holds the fleet's new secret, so it gets the
    candidates file's rules: a regular file of the user who runs the program
    or of root, that no one else may read or write, of at most 64 KiB, opened
    without waiting. Whatever another user plants, or an operator names by
    mistake, is refused with the reason, exit status 2, before any file is
    touched; standard input, by any of its names, stays standard input."""

    def setUp(self):
        super().setUp()
        os.chmod(self.work.name, 0o755)
        self.shared = self.work.name + "/shared/"  # where any user may put files
        os.mkdir(self.shared)
        os.chmod(self.shared, 0o1777)
        # A folder of nobody's own, for the runs as nobody.
        self.nobodys = self.work.name + "/nobodys/"
        os.mkdir(self.nobodys)
        nobody = pwd.getpwnam("nobody")
        self.nobody = (nobody.pw_uid, nobody.pw_gid)
        os.chown(self.nobodys, *self.nobody)

    def planted(self, name, text, mode, owner=None):
        path = write_private(self.shared + name, text, mode)
        if owner:
            os.chown(path, *owner)
        return path

    def fifo(self, name, owner=None):
        os.mkfifo(self.shared + name, 0o600)
        if owner:
            os.chown(self.shared + name, *owner)
        return self.shared + name

    def test_refused_and_taken_sources(self):
        long_line = "c" * 70000 + "\n"
        root, nobody = (0, 0), self.nobody
        link_to_pipe = self.shared + "link-to-pipe"
        os.symlink(self.fifo("pipe-behind-link"), link_to_pipe)
        not_a_file = "not a regular file"
        others = "others may read or write it (mode {}), and it holds secrets: chmod go-rw it"
        cases = [  # what, the source, standard input, run as nobody, exit status, what it says
            ("a pipe", self.fifo("pipe"), None, False, 2, not_a_file),
            ("a pipe that nobody planted", self.fifo("nobodys-pipe", nobody), None, False, 2, not_a_file),
            ("a link to a pipe", link_to_pipe, None, False, 2, not_a_file),
            ("/dev/zero", "/dev/zero", None, False, 2, not_a_file),
            ("a folder", self.shared, None, False, 2, not_a_file),
            ("one line over 64 KiB", self.planted("long", long_line, 0o600), None, False, 2,
             "larger than 64 KiB"),
            ("a short line in a file over 64 KiB", self.planted("large", NEW + "\n" + long_line, 0o600),
             None, False, 2, "larger than 64 KiB"),
            ("nobody's, mode 0666", self.planted("nobodys", NEW + "\n", 0o666, nobody), None, False, 2,
             "it belongs to another user, and it holds secrets"),
            ("nobody's, mode 0600", self.planted("nobodys-own", NEW + "\n", 0o600, nobody), None, False, 2,
             "it belongs to another user, and it holds secrets"),
            ("root's, mode 0644", self.planted("readable", NEW + "\n", 0o644, root), None, False, 2,
             others.format("0644")),
            ("root's, mode 0620", self.planted("writable", NEW + "\n", 0o620, root), None, False, 2,
             others.format("0620")),
            ("root's, mode 0644, read by nobody", self.shared + "readable", None, True, 2,
             others.format("0644")),
            ("a pipe, read by nobody", self.shared + "nobodys-pipe", None, True, 2, not_a_file),
            ("root's, mode 0600, read by nobody", self.planted("roots", NEW + "\n", 0o600, root), None,
             True, 1, "cannot read {}: Permission denied".format(self.shared + "roots")),
            ("nobody's own, read by nobody", self.shared + "nobodys-own", None, True, 0, ""),
            ("root's own", self.shared + "roots", None, False, 0, ""),
            ("standard input", "-", NEW + "\n", False, 0, ""),
            ("/dev/stdin", "/dev/stdin", NEW + "\n", False, 0, ""),
            ("/proc/self/fd/0", "/proc/self/fd/0", NEW + "\n", False, 0, ""),
        ]
        for what, source, given, by_nobody, status, says in cases:
            with self.subTest(what):
                folder = self.nobodys if by_nobody else self.folder
                path = v2c_file(folder, "10.0.0.1")
                if by_nobody:
                    os.chown(path, *self.nobody)
                before = read_bytes(path)
                result = subprocess.run((as_nobody() if by_nobody else []) + [
                    PROGRAM, "--folder", folder, "--read-community=" + source, "10.0.0.1"],
                    input=given, stdin=None if given else subprocess.DEVNULL,
                    capture_output=True, text=True, timeout=30)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertNotIn(NEW, result.stdout + result.stderr)
                if status == 0:
                    self.assertEqual(result.stdout, "10.0.0.1: changed GetCommStr (changed)\n")
                    self.assertEqual(dict(read_record(path))["GetCommStr"], NEW)
                    continue
                self.assertEqual(result.stdout, "")
                self.assertIn("--read-community: ", result.stderr)
                self.assertIn(says, result.stderr)
                self.assertEqual(read_bytes(path), before)

    def test_standard_input_from_a_pipe_named_as_itself(self):
        """The pipe that standard input comes from, named by its path, is read
        as standard input, not refused as a pipe."""
        v2c_file(self.folder, "10.0.0.1")
        pipe = self.fifo("input")
        writer = threading.Thread(target=lambda: write_private(pipe, NEW + "\n"))
        writer.start()
        with open(pipe) as given:
            result = run("--folder", self.folder, "--read-community=" + pipe, "10.0.0.1", stdin=given)
        writer.join()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.record("10.0.0.1")["GetCommStr"], NEW)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class SameFileAndLocks(Folder):
    def test_a_file_named_twice_is_changed_once_and_told_to_each_line(self):
        v2c_file(self.folder, "10.0.0.1")
        v2c_file(self.folder, "10.0.0.2")
        os.symlink("10.0.0.1.cfg", self.folder + "10.0.0.9.cfg")
        # A hard link is a file of its own to a save, which replaces the one name.
        os.link(self.folder + "10.0.0.2.cfg", self.folder + "10.0.0.8.cfg")
        result = run("--folder", self.folder, "--port", "1161", "10.0.0.1", "10.0.0.2", "10.0.0.1",
                     "10.0.0.9", "10.0.0.8", timeout=8)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertEqual(result.stdout.splitlines(), [
            "10.0.0.1: changed AgentPort 161 -> 1161", "10.0.0.2: changed AgentPort 161 -> 1161",
            "10.0.0.1: changed AgentPort 161 -> 1161", "10.0.0.9: changed AgentPort 161 -> 1161",
            "10.0.0.8: not changed, the file holds another device's address, 10.0.0.2"])
        self.assertEqual(self.record("10.0.0.1")["AgentPort"], "1161")

    def test_a_link_speaks_for_itself_and_costs_no_device_its_turn(self):
        """Each device's file is changed under its own name, whatever links
        lead to it; a link that the store follows is told its file's result,
        and one that it refuses (another user's, in a sticky shared folder,
        or on the way of a chain) is refused alone."""
        os.chmod(self.work.name, 0o755)
        changed = ": changed AgentPort 161 -> 1161"
        refused = ": not changed, cannot read the settings file {}{}.cfg: Permission denied"
        created = (": created AgentIP  -> 10.0.0.5, AgentPort  -> 1161, Version  -> 0, AuthProtocol  -> 0, "
                   "PrivProtocol  -> 0, SecurityLevel  -> 0, GetCommStr (changed)")
        cases = [  # name, sticky shared folder, links (name, target, nobody's), arguments, lines
            ("a link listed before its file", False, [("127.0.0.9", "127.0.0.1", False)],
             ["127.0.0.9", "127.0.0.1", "127.0.0.9"],
             ["127.0.0.9" + changed, "127.0.0.1" + changed, "127.0.0.9" + changed]),
            ("a chain listed before its file", False,
             [("1.0.0.1", "1.0.0.2", False), ("1.0.0.2", "127.0.0.1", False)],
             ["1.0.0.1", "1.0.0.2", "127.0.0.1"],
             ["1.0.0.1" + changed, "1.0.0.2" + changed, "127.0.0.1" + changed]),
            ("a link whose file is not listed", False, [("127.0.0.9", "127.0.0.1", False)], ["127.0.0.9"],
             ["127.0.0.9: not changed, the file holds another device's address, 127.0.0.1"]),
            ("a link to a file that --create makes", False, [("10.0.0.9", "10.0.0.5", False)],
             ["--create", "10.0.0.9", "10.0.0.5"], ["10.0.0.9" + created, "10.0.0.5" + created]),
            ("another user's link in a sticky folder", True, [("1.0.0.1", "127.0.0.1", True)], ["--all"],
             ["1.0.0.1" + refused.format("F", "1.0.0.1"), "127.0.0.1" + changed]),
            ("a chain through another user's link", True,
             [("1.0.0.1", "1.0.0.2", True), ("1.0.0.2", "127.0.0.1", False)], ["--all"],
             ["1.0.0.1" + refused.format("F", "1.0.0.1"), "1.0.0.2" + changed, "127.0.0.1" + changed]),
        ]
        for n, (name, sticky, links, arguments, lines) in enumerate(cases):
            with self.subTest(name):
                folder = "{}case{}/".format(self.folder, n)
                folder_with_links(self, folder, sticky, links)
                v2c_file(folder, "127.0.0.1")
                result = run("--folder", folder, "--port", "1161", *arguments, timeout=30)
                self.assertEqual(result.stdout.replace(folder, "F").splitlines(), lines)
                self.assertEqual(result.returncode, 0 if all(changed in line or created in line for line in lines)
                                 else 1)
                if "--create" in arguments:
                    self.assertEqual(self.record_in(folder, "10.0.0.5")["AgentIP"], "10.0.0.5")
                else:
                    self.assertEqual(self.record_in(folder, "127.0.0.1")["AgentPort"],
                                     "1161" if "127.0.0.1" + changed in lines else "161")

    def record_in(self, folder, address):
        return dict(read_record(folder + address + ".cfg"))

    def test_files_locked_by_another_user_hold_up_nothing(self):
        os.chmod(self.work.name, 0o755)
        addresses = ["10.0.1.{}".format(n) for n in range(1, 41)]
        locked = addresses[5], addresses[17], addresses[30]
        for a in addresses:
            os.chmod(v2c_file(self.folder, a), 0o644)
        hold_as_nobody(self, [self.folder + a + ".cfg" for a in locked])
        # Few descriptors make small batches: the locked files lie in three.
        process = subprocess.Popen(["prlimit", "--nofile=200:200", PROGRAM, "--folder", self.folder,
                                    "--port", "1161"] + addresses,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(2)
        # While the run waits for the locked files, no other file is held.
        with open(self.folder + addresses[0] + ".cfg") as other:
            fcntl.flock(other, fcntl.LOCK_EX | fcntl.LOCK_NB)
        output, _ = process.communicate(timeout=20)  # one wait, not one per file
        lines = output.splitlines()
        self.assertEqual([line.split(":")[0] for line in lines], addresses)
        for a, line in zip(addresses, lines):
            if a in locked:
                self.assertIn("not changed", line)
                self.assertIn("Another save holds the file locked", line)
            else:
                self.assertEqual(line, a + ": changed AgentPort 161 -> 1161")
        self.assertEqual(process.returncode, 1)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class ClosedOutputAndLeftovers(Folder):
    def test_a_closed_output_ends_the_run_cleanly(self):
        addresses = ["10.2.{}.{}".format(n // 250, n % 250 + 1) for n in range(3000)]
        for a in addresses:
            v2c_file(self.folder, a)
        process = subprocess.Popen([PROGRAM, "--folder", self.folder, "--port", "1161", "--all"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        process.stdout.readline()
        process.stdout.close()
        errors = process.stderr.read().decode()
        process.wait(timeout=60)
        self.assertEqual(process.returncode, 1, errors)
        self.assertIn("write error: Broken pipe", errors)
        names = set(os.listdir(self.folder)) - {"secret", "other"}
        self.assertEqual(names, set(a + ".cfg" for a in addresses))
        ports = set()
        for a in addresses:
            record = read_record(self.folder + a + ".cfg")
            self.assertEqual([key for key, _ in record], KEYS)
            ports.add(dict(record)["AgentPort"])
        self.assertIn("1161", ports)

    def test_a_temporary_file_left_by_a_kill_goes_with_the_next_save(self):
        v2c_file(self.folder, "10.0.0.1")
        left = write_private(self.folder + ".10.0.0.1.cfg.k9Xq2Z", "[Program Information]\nGetCommStr=secret\n")
        live = write_private(self.folder + ".10.0.0.1.cfg.Live01", "being written\n")
        other = write_private(self.folder + ".10.0.0.2.cfg.k9Xq2Z", "another file's\n")
        with open(live) as held:
            fcntl.flock(held, fcntl.LOCK_EX)  # a save that still runs
            result = run("--folder", self.folder, "--port", "1161", "10.0.0.1")
            self.assertEqual(result.returncode, 0, result.stdout)
            self.assertFalse(os.path.exists(left))
            self.assertTrue(os.path.exists(live))
            self.assertTrue(os.path.exists(other))


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class UnreadableRecords(Folder):
    def test_the_key_that_keeps_the_form_from_the_record_is_named(self):
        cases = [
            ("AgentIP=10.0.0.1\nAgentPort=161\nGetCommStr=public\nSetCommStr=private\n",
             "Form initial failure! (Version is missing or empty)"),
            ("AgentIP=10.0.0.1\nAgentPort=161\nVersion=1\nAuthProtocol=x\n",
             "Form initial failure! (AuthProtocol is not a whole number)"),
        ]
        for text, reason in cases:
            with self.subTest(reason):
                write_private(self.folder + "10.0.0.1.cfg", "[Program Information]\n" + text)
                result = run("--folder", self.folder, "--port", "1161", "10.0.0.1")
                self.assertEqual(result.stdout, "10.0.0.1: not changed, " + reason + "\n")


if __name__ == "__main__":
    unittest.main()
