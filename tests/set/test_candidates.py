"""snmpcfg-set --candidates against real snmpd agents on 127.0.0.0/8: each
device's saved settings first, then the candidates in file order, one at a
time, as the agents' own counters show; the first that answers is saved.
The candidates file holds secrets and is refused unless it is its owner's
alone, and for any key or value that the record would not take."""

import json
import os
import socket
import subprocess
import tempfile
import time
import unittest

from set_fixture import PROGRAM, read_record, run, v2c_file, write_private
from late_agents import LATENESS, grouped, late
from scripted_agent import ScriptedAgent, v2c_response
from snmp_agent import Agent, User, free_udp_port, settings_file

RIGHT, RIGHT_MOVED = "right-community-2", "right-community-moved"
SECRETS = ["wrong-community-1", RIGHT, "wrong-community-3", RIGHT_MOVED, "saved-wrong-community",
           "priv-pass-old-17", "priv-pass-new-28", "auth-pass-bad-39", "auth-pass-ops-40"]
USER = User("opscand", "SHA", "auth-pass-ops-40", "DES", "priv-pass-new-28")

SAVED_OK, SECOND, NONE, SILENT, MOVED, V3 = (
    "127.0.0.31", "127.0.0.32", "127.0.0.33", "127.0.0.34", "127.0.0.35", "127.0.0.36")

SNMP_IN_BAD_COMMUNITY_NAMES = "1.3.6.1.2.1.11.4.0"
USM_STATS_WRONG_DIGESTS = "1.3.6.1.6.3.15.1.1.5.0"
# A request encrypted under a wrong privacy password decrypts to bytes that
# do not parse: the agent counts it here and stays silent.
SNMP_IN_ASN_PARSE_ERRS = "1.3.6.1.2.1.11.6.0"


def counter(address, port, oid, community):
    """An agent's own counter, read with Net-SNMP's snmpget."""
    value = subprocess.run(
        ["snmpget", "-v2c", "-c", community, "-t", "2", "-r", "1", "-On", "-Oqv",
         "{}:{}".format(address, port), oid],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30,
        env=dict(os.environ, MIBS="", MIBDIRS="/nonexistent")).stdout.strip()
    return int(value)


def bytes_of(path):
    with open(path, "rb") as source:
        return source.read()


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class Candidates(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.port, cls.moved_port, cls.dead_port = free_udp_port(), free_udp_port(), free_udp_port()
        # Each device has an agent of its own, so that its counters count its tries only.
        cls.agents = [
            Agent("udp:{}:{}".format(SAVED_OK, cls.port), RIGHT),
            Agent("udp:{}:{}".format(SECOND, cls.port), RIGHT),
            Agent("udp:{}:{}".format(NONE, cls.port), "none-of-the-candidates"),
            Agent("udp:{}:{}".format(MOVED, cls.moved_port), RIGHT_MOVED),
            Agent("udp:{}:{}".format(V3, cls.port), RIGHT, [USER]),
        ]
        cls.silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        cls.silent.bind((SILENT, cls.port))

    @classmethod
    def tearDownClass(cls):
        for agent in cls.agents:
            agent.stop()
        cls.silent.close()

    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory()
        self.folder = self.temporary.name + "/"

    def tearDown(self):
        self.temporary.cleanup()

    def candidates(self, text, mode=0o600):
        return write_private(self.folder + "candidates.ini", text, mode)

    def community_file(self, address, port=None):
        return v2c_file(self.folder, address, port=port or self.port,
                        community="saved-wrong-community")

    def set(self, *arguments):
        return run("--folder", self.folder, "--timeout", "0.5", "--retries", "0", *arguments)

    def assert_no_secret(self, *texts):
        for text in texts:
            for secret in SECRETS:
                self.assertNotIn(secret, text)

    def test_each_device_gets_the_first_candidate_its_agent_answers(self):
        v2c_file(self.folder, SAVED_OK, port=self.port, community=RIGHT)
        for address in (SECOND, NONE, SILENT):
            self.community_file(address)
        self.community_file(MOVED, port=self.dead_port)
        before = {a: read_record(self.folder + a + ".cfg") for a in (SAVED_OK, NONE, SILENT)}
        bad_before = {a: counter(a, self.port, SNMP_IN_BAD_COMMUNITY_NAMES, c)
                      for a, c in ((SECOND, RIGHT), (NONE, "none-of-the-candidates"))}
        path = self.candidates(
            "; tried in this order\n[one]\nGetCommStr=wrong-community-1\n\n[two]\nGetCommStr={}\n"
            "[three]\nGetCommStr=wrong-community-3\n[moved]\nAgentPort={}\nGetCommStr={}\n".format(
                RIGHT, self.moved_port, RIGHT_MOVED))
        result = self.set("--candidates=" + path, SAVED_OK, SECOND, NONE, SILENT, MOVED)

        lines = result.stdout.splitlines()
        no_answer = "no answer: wrong community, or the agent is unreachable"
        none_line = ("not changed, saved settings: {0}; candidate \"one\": {0}; candidate \"two\": {0}; "
                     "candidate \"three\": {0}; candidate \"moved\": asks the agent as the saved "
                     "settings did").format(no_answer)
        expected = [
            (SAVED_OK + ": answers its saved settings", {}),
            (SECOND + ": changed to candidate \"two\", GetCommStr (changed)", {"GetCommStr": RIGHT}),
            (NONE + ": " + none_line.replace("asks the agent as the saved settings did", no_answer), {}),
            (SILENT + ": " + none_line.replace("asks the agent as the saved settings did", no_answer), {}),
            (MOVED + ": changed to candidate \"moved\", AgentPort {} -> {}, GetCommStr (changed)".format(
                self.dead_port, self.moved_port), {"AgentPort": str(self.moved_port),
                                                     "GetCommStr": RIGHT_MOVED}),
        ]
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(len(lines), len(expected), result.stdout)
        for line, (address_line, keys) in zip(lines, expected):
            with self.subTest(address_line.split(":")[0]):
                address = address_line.split(":")[0]
                self.assertEqual(line, address_line)
                record = dict(read_record(self.folder + address + ".cfg"))
                if keys:
                    self.assertEqual({k: record[k] for k in keys}, keys)
                else:
                    self.assertEqual(read_record(self.folder + address + ".cfg"), before[address])
        # One try at a time, in order, stopping at the first that answers:
        # the saved community and "one" reached the second device's agent, and
        # nothing after "two"; every wrong one reached the third device's agent once.
        self.assertEqual(counter(SECOND, self.port, SNMP_IN_BAD_COMMUNITY_NAMES, RIGHT)
                         - bad_before[SECOND], 2)
        self.assertEqual(counter(NONE, self.port, SNMP_IN_BAD_COMMUNITY_NAMES,
                                 "none-of-the-candidates") - bad_before[NONE], 4)
        self.assert_no_secret(result.stdout, result.stderr)

    def test_an_snmpv3_user_gets_the_candidate_whose_passwords_it_takes(self):
        user = User(USER.name, "SHA", USER.auth_password, "DES", "priv-pass-old-17")
        settings_file(self.folder + V3 + ".cfg", V3, self.port, "3", user=user)
        path = self.candidates("[bad-auth]\nAuthPassword=auth-pass-bad-39\n"
                               "[old-priv]\nPrivPassword=priv-pass-old-17\n"
                               "[new-priv]\nPrivPassword=priv-pass-new-28\n")
        digests = counter(V3, self.port, USM_STATS_WRONG_DIGESTS, RIGHT)
        parse_errors = counter(V3, self.port, SNMP_IN_ASN_PARSE_ERRS, RIGHT)
        result = self.set("--json", "--candidates=" + path, V3)

        self.assertEqual(result.returncode, 0, result.stderr)
        line = json.loads(result.stdout)
        self.assertEqual((line["result"], line["candidate"]), ("changed", "new-priv"))
        self.assertEqual([(t.get("candidate"), t.get("verdict")) for t in line["tries"]],
                         [(None, "wrong-priv"), ("bad-auth", "wrong-auth"), ("old-priv", None)])
        self.assertEqual(line["tries"][2]["reason"], "the same as the saved settings")
        self.assertEqual(dict(read_record(self.folder + V3 + ".cfg"))["PrivPassword"],
                         "priv-pass-new-28")
        # The saved settings' wrong privacy password cost one request that
        # does not parse, "bad-auth" one wrong digest; "old-priv" asks as the saved
        # settings did and was not sent again.
        self.assertEqual(counter(V3, self.port, USM_STATS_WRONG_DIGESTS, RIGHT) - digests, 1)
        self.assertEqual(counter(V3, self.port, SNMP_IN_ASN_PARSE_ERRS, RIGHT) - parse_errors, 1)
        self.assert_no_secret(result.stdout, result.stderr)

    def test_create_makes_a_file_only_where_a_candidate_answers(self):
        path = self.candidates("[one]\nAgentPort={}\nGetCommStr={}\n".format(self.port, RIGHT))
        result = self.set("--create", "--candidates=" + path, SECOND, SILENT)
        lines = result.stdout.splitlines()
        self.assertTrue(lines[0].startswith(SECOND + ": created from candidate \"one\", AgentIP  -> "
                                            + SECOND), lines[0])
        self.assertTrue(lines[1].startswith(SILENT + ": not changed, candidate \"one\": no answer"))
        self.assertEqual(dict(read_record(self.folder + SECOND + ".cfg"))["GetCommStr"], RIGHT)
        self.assertFalse(os.path.exists(self.folder + SILENT + ".cfg"))

    def test_the_command_lines_secrets_go_with_the_candidate(self):
        self.community_file(SECOND)
        # Blanks and tabs around a value belong to the line, not the value.
        path = self.candidates("[one]\nGetCommStr =\t{} \n".format(RIGHT))
        write = write_private(self.folder + "write-community", "new-write-community-5\n")
        result = self.set("--candidates=" + path, "--write-community=" + write, SECOND)

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(result.stdout.startswith(SECOND + ": changed to candidate \"one\""),
                        result.stdout)
        self.assertIn("SetCommStr (changed)", result.stdout)
        record = dict(read_record(self.folder + SECOND + ".cfg"))
        self.assertEqual((record["GetCommStr"], record["SetCommStr"]),
                         (RIGHT, "new-write-community-5"))
        self.assertNotIn("new-write-community-5", result.stdout + result.stderr)

    def test_replace_working_and_dry_run(self):
        v2c_file(self.folder, SAVED_OK, port=self.port, community=RIGHT)
        path = self.candidates("[same]\nGetCommStr={}\n".format(RIGHT))
        before = bytes_of(self.folder + SAVED_OK + ".cfg")
        cases = [
            ([], SAVED_OK + ": answers its saved settings"),
            (["--replace-working"], SAVED_OK + ": already holds candidate \"same\""),
        ]
        for extra, line in cases:
            with self.subTest(extra):
                result = self.set("--candidates=" + path, *extra, SAVED_OK)
                self.assertEqual((result.returncode, result.stdout), (0, line + "\n"))
        self.community_file(SECOND)
        path = self.candidates("[two]\nGetCommStr={}\n".format(RIGHT))
        result = self.set("--dry-run", "--candidates=" + path, SECOND)
        self.assertEqual(result.stdout, SECOND + ": would change to candidate \"two\", GetCommStr (changed)\n")
        self.assertEqual(dict(read_record(self.folder + SECOND + ".cfg"))["GetCommStr"],
                         "saved-wrong-community")
        self.assertEqual(bytes_of(self.folder + SAVED_OK + ".cfg"), before)

    def test_no_secret_in_the_process_list(self):
        self.community_file(SILENT)
        path = self.candidates("[one]\nGetCommStr=wrong-community-1\n")
        process = subprocess.Popen([PROGRAM, "--folder", self.folder, "--timeout", "2",
                                    "--candidates=" + path, SILENT],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(0.5)
        with open("/proc/{}/cmdline".format(process.pid), "rb") as cmdline:
            shown = cmdline.read().decode("latin-1")
        output, errors = process.communicate(timeout=30)
        self.assert_no_secret(shown, output, errors)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class SlowAgents(unittest.TestCase):
    """Agents slower than --timeout that take one community, the candidate
    "right"'s, and answer it late: the saved community and the candidate
    "wrong" after it go unanswered. Each run holds the rows of one --timeout
    and --retries, one device each."""

    def agent_taking(self, address, lateness):
        """A scripted agent on `address` that answers RIGHT as `lateness`
        says, and the communities that reach it, in order."""
        heard = []
        answer = late(lambda request: v2c_response(request, "slow-agent", "late"), **lateness)

        def script(request):
            heard.append(request.community.decode())
            return answer(request) if request.community == RIGHT.encode() else None
        agent = ScriptedAgent(script, address)
        self.addCleanup(agent.stop)
        return agent, heard

    def test_the_right_candidate_answered_late_is_taken_and_the_next_not_sent(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        folder = work.name + "/"
        path = write_private(folder + "candidates.ini", "[right]\nGetCommStr={}\n[wrong]\nGetCommStr="
                                                         "wrong-community-3\n".format(RIGHT))
        for (timeout, retries), rows in grouped(LATENESS).items():
            devices = []
            for number, (_, _, lateness, _) in rows:
                address = "127.0.2.{}".format(number + 1)
                agent, heard = self.agent_taking(address, lateness)
                devices.append((address, heard))
                v2c_file(folder, address, port=agent.port, community="saved-wrong-community")
            result = run("--folder", folder, "--json", "--timeout", str(timeout), "--retries", str(retries),
                         "--candidates=" + path, *[address for address, _ in devices])
            lines = [json.loads(line) for line in result.stdout.splitlines()]
            tries = retries + 1
            for (address, heard), (number, (_, _, _, counts)), line in zip(devices, rows, lines, strict=True):
                with self.subTest(row=number, timeout=timeout, retries=retries):
                    self.assertEqual(heard[:tries], ["saved-wrong-community"] * tries)
                    if counts:
                        # Answered late, at one of its own tries: "wrong" never sent.
                        self.assertEqual(set(heard[tries:]), {RIGHT}, heard)
                        self.assertEqual((line["result"], line.get("candidate")), ("changed", "right"), line)
                        self.assertEqual(dict(read_record(folder + address + ".cfg"))["GetCommStr"], RIGHT)
                    else:
                        self.assertEqual(line["result"], "not-changed", line)
                        self.assertEqual(heard[tries:], [RIGHT] * tries + ["wrong-community-3"] * tries)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class CandidatesFile(unittest.TestCase):
    """A file that is not its owner's alone, or that says what a record
    would not hold, is refused before any device is touched."""

    def test_refused_files(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        device = v2c_file(folder.name, "127.0.0.9", port=9)
        before = bytes_of(device)
        name = folder.name + "/candidates.ini"
        good = "[one]\nGetCommStr=x\n"
        secret = folder.name + "/auth-password"
        write_private(secret, "auth-secret\n", 0o600)
        cases = [
            ("read by others", good, 0o644, [], "others may read or write it (mode 0644)"),
            ("written by the group", good, 0o620, [], "(mode 0620)"),
            ("a folder", None, None, [], "not a regular file"),
            ("a pipe", "fifo", None, [], "not a regular file"),
            ("another's", good, "nobody", [], "belongs to another user"),
            ("the address", "[one]\nAgentIP=10.0.0.1\n", 0o600, [],
             "line 2: candidate \"one\": AgentIP names the device"),
            ("the level", "[one]\nSecurityLevel=2\n", 0o600, [], "line 2: candidate \"one\": SecurityLevel follows"),
            ("a stamp", "[one]\nUpdateDate=1/1/01\n", 0o600, [], "line 2: candidate \"one\": UpdateDate is set by every save"),
            ("an unknown key", "[one]\nCommunity=x\n", 0o600, [], "\"Community\" is not a key"),
            ("a bad code", "[one]\nVersion=2\n", 0o600, [], "Version takes 0, 1 or 3, not \"2\""),
            ("a bad port", "[one]\nAgentPort=70000\n", 0o600, [], "AgentPort takes a number"),
            # What the settings file would not give back, the reader would
            # have cut or trimmed silently.
            ("a control byte ending a value", "[one]\nGetCommStr=x\v\n", 0o600, [],
             "line 2: candidate \"one\": GetCommStr is refused: it begins or ends with a control character"),
            ("an escape before a code", "[one]\nVersion=\x1b1\n", 0o600, [],
             "line 2: candidate \"one\": Version is refused: it begins or ends with a control character"),
            ("a NUL inside a value", "[one]\nAuthPassword=pass\0word\n", 0o600, [],
             "line 2: candidate \"one\": AuthPassword is refused: it holds a line break or a NUL byte"),
            ("a value of 4096 bytes", "[one]\nPrivPassword=" + "p" * 4096 + "\n", 0o600, [],
             "line 2: candidate \"one\": PrivPassword is refused: it is longer than 4095 bytes"),
            ("an empty candidate", "[one]\n[two]\nGetCommStr=x\n", 0o600, [],
             "line 1: candidate \"one\" sets nothing"),
            ("a key twice", "[one]\nGetCommStr=x\ngetcommstr=y\n", 0o600, [], "line 3: candidate \"one\": GetCommStr is given twice"),
            ("a candidate twice", good + "[ONE]\nGetCommStr=y\n", 0o600, [], "line 3: candidate \"ONE\" is given twice"),
            ("a key before any", "GetCommStr=x\n" + good, 0o600, [], "line 1: a key before the first"),
            ("a stray line", good + "GetCommStr x\n", 0o600, [], "line 3: neither"),
            ("no candidate", "; nothing\n", 0o600, [], "holds no candidate"),
            ("the command line too", "[one]\nAgentPort=1161\n", 0o600, ["--port", "2161"],
             "candidate \"one\" sets AgentPort, which the command line changes too"),
            ("a secret on the command line too", "[one]\nAuthPassword=x\n", 0o600,
             ["--auth-password=" + secret],
             "candidate \"one\" sets AuthPassword, which the command line changes too"),
            ("without candidates", None, 0o600, ["--replace-working", "--port", "2"],
             "--replace-working needs --candidates"),
        ]
        for what, text, mode, extra, error in cases:
            with self.subTest(what):
                if os.path.isdir(name):
                    os.rmdir(name)
                elif os.path.lexists(name):
                    os.unlink(name)
                if text == "fifo":
                    os.mkfifo(name, 0o600)
                elif text is None and mode is None:
                    os.mkdir(name, 0o700)
                elif text is not None:
                    write_private(name, text, 0o600 if mode == "nobody" else mode)
                    if mode == "nobody":
                        os.chown(name, 65534, 65534)
                arguments = extra + ([] if what == "without candidates" else ["--candidates=" + name])
                result = run("--folder", folder.name, *arguments, "127.0.0.9")
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(error, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertNotIn("x\n", result.stderr)
                self.assertEqual(bytes_of(device), before)


if __name__ == "__main__":
    unittest.main()
