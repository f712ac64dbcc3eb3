"""The built snmpcfg-check against real snmpd agents on 127.0.0.1: each
version and security level that works, each way it can fail, --all, --json,
exit statuses, the progress line, and no secret in any output."""

import json
import os
import pty
import resource
import select
import socket
import subprocess
import tempfile
import threading
import unittest

from blank_looking import BLANK_LOOKING
from forged_answers import Forger, agent_beaten_by
from late_agents import LATENESS, LateRelay, grouped, late, snmpv3, unsent_ids
from scripted_agent import (NOT_IN_TIME_WINDOWS, UNKNOWN_ENGINE_IDS, ScriptedAgent, v2c_response,
                            v3_report, v3_response)
from snmp_agent import SYS_NAME, Agent, User, free_udp_port, settings_file

PROGRAM = os.environ.get("SNMPCFG_CHECK", "")
# The default settings folder that the build was configured with.
DEFAULT_FOLDER = os.environ.get("SNMPCFG_DEFAULT_FOLDER", "../../Conf/Quelm/")
COMMUNITY = "rd-community-5f2a"
# A read community whose view leaves out sysName.
NARROW_COMMUNITY = "narrow-community-3e91"
NARROW_VIEW = ["view narrow included .1", "view narrow excluded .1.3.6.1.2.1.1.5",
               "rocommunity {} 127.0.0.0/8 -V narrow".format(NARROW_COMMUNITY)]
MD5_DES = User("opsdes", "MD5", "auth-pass-md5des-91", "DES", "priv-pass-md5des-37")
SHA_ONLY = User("opssha", "SHA", "auth-pass-sha-4410")
MD5_ONLY = User("opsmd5", "MD5", "auth-pass-md5-2207")
NO_AUTH = User("opsplain")
# Credentials that the agent does not hold; they must not show either.
WRONG_COMMUNITY = "wrong-community-8c1d"
WRONG_AUTH = User("opsmd5", "MD5", "wrong-auth-pass-66b0")
WRONG_PROTOCOL = User("opsmd5", "SHA", "auth-pass-md5-2207")
WRONG_PRIV = User("opsdes", "MD5", "auth-pass-md5des-91", "DES", "wrong-priv-pass-0e77")
UNKNOWN = User("nobody-here", "MD5", "unknown-pass-b2c4")
IDEA = User("opsdes", "MD5", "auth-pass-md5des-91", "IDEA", "priv-pass-md5des-37")
SECRETS = [COMMUNITY, NARROW_COMMUNITY, WRONG_COMMUNITY] + [
    password for user in (MD5_DES, SHA_ONLY, MD5_ONLY, WRONG_AUTH, WRONG_PRIV, UNKNOWN)
    for password in (user.auth_password, user.priv_password) if password]

NO_ANSWER_COMMUNITY = "no answer: wrong community, or the agent is unreachable"
NO_ANSWER_V3 = "no answer: the agent is unreachable"
# Characters that show nothing and reorder or split a line in a terminal.
INVISIBLE = ("\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069\u200e\u200f\u061c\u2028\u2029"
             "\u200b\u200c\u200d\ufeff")


def check(*arguments, stderr=subprocess.PIPE):
    return subprocess.run([PROGRAM] + list(arguments), stdout=subprocess.PIPE, stderr=stderr,
                          text=True, timeout=60)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class AgainstRealAgents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.port = free_udp_port()
        cls.agent = Agent("udp:127.0.0.1:{}".format(cls.port), COMMUNITY,
                          [MD5_DES, SHA_ONLY, MD5_ONLY, NO_AUTH], NARROW_VIEW)
        # A UDP socket that takes requests and never answers.
        cls.silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        cls.silent.bind(("127.0.0.1", 0))
        cls.closed_port = free_udp_port()
        cls.work = tempfile.TemporaryDirectory()
        cls.folder = cls.work.name + "/"
        silent_port = cls.silent.getsockname()[1]
        # address (the file's name) -> (file settings, verdict, reason or None)
        cls.cases = {
            "v1": (dict(version="0", community=COMMUNITY), "ok", None),
            "v2c": (dict(version="1", community=COMMUNITY), "ok", None),
            "v3-md5-des": (dict(version="3", user=MD5_DES), "ok", None),
            "v3-sha": (dict(version="3", user=SHA_ONLY), "ok", None),
            "v3-md5": (dict(version="3", user=MD5_ONLY), "ok", None),
            "v3-noauth": (dict(version="3", user=NO_AUTH), "ok", None),
            # snmpd serves every context engine ID as its own.
            "v3-foreign-context-engine": (dict(version="3", user=MD5_ONLY, context_engine_id="0x8000000001020304"),
                                          "ok", None),
            "v3-context-engine": (dict(version="3", user=MD5_ONLY, context_engine_id="0x"), "unusable-settings",
                                  'settings cannot be used: ContextEngineID "0x" is not hexadecimal'),
            "v2c-wrong-community": (dict(version="1", community=WRONG_COMMUNITY), "no-answer",
                                    NO_ANSWER_COMMUNITY),
            "v1-wrong-community": (dict(version="0", community=WRONG_COMMUNITY), "no-answer",
                                   NO_ANSWER_COMMUNITY),
            # The agent answers, but not with every value asked for.
            "v1-narrow-view": (dict(version="0", community=NARROW_COMMUNITY), "agent-error",
                               "error status from the agent: (noSuchName) There is no such variable name "
                               "in this MIB. (index 1: sysName.0)"),
            "v2c-narrow-view": (dict(version="1", community=NARROW_COMMUNITY), "agent-error",
                                "the agent withholds sysName.0 (noSuchObject)"),
            "v3-unknown-user": (dict(version="3", user=UNKNOWN), "unknown-user",
                                'unknown user name "nobody-here"'),
            "v3-wrong-auth": (dict(version="3", user=WRONG_AUTH), "wrong-auth",
                              "wrong authentication password or protocol"),
            "v3-wrong-protocol": (dict(version="3", user=WRONG_PROTOCOL), "wrong-auth",
                                  "wrong authentication password or protocol"),
            "v3-wrong-priv": (dict(version="3", user=WRONG_PRIV), "wrong-priv", None),
            "v3-idea": (dict(version="3", user=IDEA), "unusable-settings",
                        "settings cannot be used: privacy protocol CBC-IDEA is offered by no current agent or "
                        "SNMP library"),
            "v3-not-hex": (dict(version="3", user=MD5_ONLY, context_engine_id="80001f88xyz"),
                           "unusable-settings",
                           'settings cannot be used: ContextEngineID "80001f88xyz" is not hexadecimal'),
            "v3-level": (dict(version="3", user=MD5_DES, security_level="1"), "unusable-settings", None),
            "version-2": (dict(version="2", community=COMMUNITY), "unusable-settings",
                          'settings cannot be used: Version "2" is not 0, 1 or 3'),
            "v2c-closed-port": (dict(version="1", community=COMMUNITY, port=cls.closed_port), "no-answer",
                                NO_ANSWER_COMMUNITY),
            "v2c-silent": (dict(version="1", community=COMMUNITY, port=silent_port), "no-answer",
                           NO_ANSWER_COMMUNITY),
            "v3-silent": (dict(version="3", user=MD5_DES, port=silent_port), "no-answer", NO_ANSWER_V3),
            "missing": (None, "file-problem", "no settings file {}missing.cfg".format(cls.folder)),
        }
        for address, (settings, _, _) in cls.cases.items():
            if settings is None:
                continue
            settings = dict(settings)
            port = settings.pop("port", cls.port)
            settings_file(cls.folder + address + ".cfg", "127.0.0.1", port, **settings)

    @classmethod
    def tearDownClass(cls):
        cls.agent.stop()
        cls.silent.close()
        cls.work.cleanup()

    def run_check(self, *arguments):
        result = check("--folder", self.folder, "--timeout", "0.5", "--retries", "0", *arguments)
        for secret in SECRETS:
            self.assertNotIn(secret, result.stdout + result.stderr)
        return result

    def test_every_case_in_one_run_in_the_order_given(self):
        addresses = list(self.cases)
        result = self.run_check("--json", *addresses)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, "")  # no terminal, no progress line
        lines = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual([line["address"] for line in lines], addresses)
        for line in lines:
            settings, verdict, reason = self.cases[line["address"]]
            with self.subTest(address=line["address"]):
                self.assertEqual(line["verdict"], verdict, line)
                self.assertEqual(line["ok"], verdict == "ok")
                if reason is not None:
                    self.assertEqual(line["reason"], reason)
                # The files are named otherwise than the agent that they ask.
                sent = verdict not in ("unusable-settings", "file-problem")
                self.assertEqual(line.get("agent"), "127.0.0.1" if sent else None)
                if verdict == "ok":
                    self.assertEqual(line["sysName"], SYS_NAME)
                    self.assertTrue(line["sysDescr"])
                    self.assertTrue(line["sysObjectID"].startswith("1.3.6.1.4.1."))
                    self.assertIsInstance(line["sysUpTime"], int)
                    self.assertGreater(line["roundTripMs"], 0)

    def test_text_lines_and_all_answered(self):
        answered = [address for address, case in self.cases.items() if case[1] == "ok"]
        result = self.run_check(*answered)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), len(answered))
        for address, line in zip(answered, lines):
            self.assertRegex(line, r'^{}: OK \(agent 127\.0\.0\.1\), "{}", "[^"]+", up \d+:\d\d:\d\d, '
                                   r'\d+\.\d ms$'.format(address, SYS_NAME))
        failed = self.run_check("v3-unknown-user", "v3-idea")
        self.assertEqual(failed.returncode, 1)
        self.assertEqual(failed.stdout.splitlines(), [
            'v3-unknown-user: FAILED (agent 127.0.0.1), unknown user name "nobody-here"',
            "v3-idea: " + "FAILED, " + self.cases["v3-idea"][2]])

    def test_all_checks_every_file_of_the_folder(self):
        result = self.run_check("--all", "--json", "--jobs", "3")
        self.assertEqual(result.returncode, 1)
        seen = [json.loads(line)["address"] for line in result.stdout.splitlines()]
        files = sorted(name[:-4] for name in os.listdir(self.folder) if name.endswith(".cfg"))
        self.assertEqual(seen, files)

    def test_verdicts_that_cannot_be_written_are_no_success(self):
        for arguments in (["v2c"], ["--json", "v2c"], ["--help"]):
            with self.subTest(arguments=arguments), open("/dev/full", "w") as full:
                result = subprocess.run([PROGRAM, "--folder", self.folder] + arguments, stdout=full,
                                        stderr=subprocess.PIPE, text=True, timeout=30)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "snmpcfg-check: write error: No space left on device\n")

    def test_progress_line_only_on_a_terminal(self):
        leader, follower = pty.openpty()
        try:
            process = subprocess.Popen(
                [PROGRAM, "--folder", self.folder, "--timeout", "0.5", "--retries", "0", "v2c", "v2c-silent",
                 "v3-sha"], stdout=subprocess.PIPE, stderr=follower, text=True)
            os.close(follower)
            follower = None
            shown = b""
            while True:
                ready, _, _ = select.select([leader], [], [], 10)
                if not ready:
                    break
                try:
                    chunk = os.read(leader, 4096)
                except OSError:  # the terminal closes with the program
                    break
                if not chunk:
                    break
                shown += chunk
            output, _ = process.communicate(timeout=30)
        finally:
            os.close(leader)
            if follower is not None:
                os.close(follower)
        self.assertEqual(process.returncode, 1)
        self.assertIn(b"checked 3/3, 1 failed", shown)
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown)  # the line is taken away at the end
        self.assertEqual(len(output.splitlines()), 3)


TOO_LONG_ENGINE_ID = (r"the agent told an engine ID of {} bytes, which no request can carry \(SNMPv3 engine IDs "
                      r"are 5 to 32 bytes\)")
UNREADABLE_ENGINE_ID = (r"the agent's answer to the request for its engine ID does not parse: its engine ID is "
                        r"longer than 64 bytes, or the message is malformed \(SNMPv3 engine IDs are 5 to 32 "
                        r"bytes\)")


def engine_told(size):
    """An SNMPv3 agent whose engine ID is `size` bytes long, as it tells
    it to the discovery, and that answers the request for the values."""
    engine = b"\x80\x00\x1f\x88\x04" + b"e" * (size - 5)
    return snmpv3(lambda request: v3_report(request, UNKNOWN_ENGINE_IDS, engine_id=engine),
                  lambda request: v3_response(request, "engine-{}".format(size), ""))


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class ScriptedAgents(unittest.TestCase):
    """Agents that answer as no snmpd would. Every run is bounded well below
    what a hang or one device waited for after another would take."""

    def start_agents(self, scripts):
        agents = [ScriptedAgent(script) for script in scripts]
        for agent in agents:
            self.addCleanup(agent.stop)
        return agents

    def folder_for(self, agents, **settings):
        """A folder with one file per agent, named 127.0.0.<n> and asking it
        on 127.0.0.1."""
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        names = ["127.0.0.{}".format(number) for number in range(2, 2 + len(agents))]
        for name, agent in zip(names, agents):
            settings_file("{}/{}.cfg".format(work.name, name), "127.0.0.1", agent.port, **settings)
        return work.name + "/", names

    def test_answers_that_no_agent_should_give(self):
        # script, file settings, the line shown after "<name>: " (a pattern)
        cases = [
            # A notInTimeWindow report to the discovery: the library's own
            # discovery left the whole run waiting for good.
            (lambda request: v3_report(request, NOT_IN_TIME_WINDOWS), dict(version="3", user=MD5_DES),
             r"FAILED \(agent 127\.0\.0\.1\), the agent's clock did not match after a retry \(not in time "
             r"window\)"),
            (lambda request: v3_report(request, UNKNOWN_ENGINE_IDS, engine_id=b""),
             dict(version="3", user=MD5_ONLY),
             r"FAILED \(agent 127\.0\.0\.1\), the agent did not tell its engine ID"),
            (lambda request: None, dict(version="3", user=NO_AUTH),
             r"FAILED \(agent 127\.0\.0\.1\), " + NO_ANSWER_V3),
            # Engine IDs that no request can carry, and the longest that one can.
            *[(engine_told(size), dict(version="3", user=NO_AUTH), r"FAILED \(agent 127\.0\.0\.1\), " + reason)
              for size, reason in (
                  (33, TOO_LONG_ENGINE_ID.format(33)), (64, TOO_LONG_ENGINE_ID.format(64)),
                  (65, UNREADABLE_ENGINE_ID), (1000, UNREADABLE_ENGINE_ID))],
            (engine_told(32), dict(version="3", user=NO_AUTH),
             r'OK \(agent 127\.0\.0\.1\), "engine-32", "", up 0:00:42, \d+\.\d ms'),
            # Direction and separator characters would turn the OK around.
            (lambda request: v2c_response(request, "\u202eKO DELIAF ,10.0.0.9", "a" + INVISIBLE + "b"),
             dict(version="1", community=COMMUNITY),
             r'OK \(agent 127\.0\.0\.1\), "\?KO DELIAF ,10\.0\.0\.9", "a\?{' + str(len(INVISIBLE)) +
             r'}b", up 0:00:42, \d+\.\d ms'),
        ]
        for script, settings, shown in cases:
            agents = self.start_agents([script])
            folder, names = self.folder_for(agents, **settings)
            with self.subTest(shown=shown):
                result = subprocess.run([PROGRAM, "--folder", folder, "--timeout", "0.5", "--retries", "1",
                                         *names], capture_output=True, text=True, timeout=20)
                self.assertRegex(result.stdout, "^{}: {}\n$".format(names[0], shown))
                for secret in SECRETS:
                    self.assertNotIn(secret, result.stdout + result.stderr)

    def test_silent_snmpv3_devices_are_waited_for_together(self):
        # One after another, eight silent devices would take 8 x 2 s: the
        # run is cut off long before that.
        def engine_then_silence():
            told = []

            def script(request):
                told.append(request)
                return v3_report(request, UNKNOWN_ENGINE_IDS) if len(told) == 1 else None
            return script

        cases = [  # a script per agent, the reason, requests each agent gets
            (lambda: lambda request: None, NO_ANSWER_V3, 1),
            (engine_then_silence, "wrong privacy password (decryption error): the agent told its engine ID "
                                  "but left the encrypted request unanswered", 2),
        ]
        for script, reason, requests in cases:
            with self.subTest(reason=reason):
                agents = self.start_agents([script() for _ in range(8)])
                folder, names = self.folder_for(agents, version="3", user=MD5_DES)
                result = subprocess.run([PROGRAM, "--folder", folder, "--timeout", "2", "--retries", "0", *names],
                                        capture_output=True, text=True, timeout=8)
                self.assertEqual(result.stdout.splitlines(),
                                 ["{}: FAILED (agent 127.0.0.1), {}".format(name, reason) for name in names])
                # No retry, and nothing that the library sends of its own.
                self.assertEqual([agent.requests for agent in agents], [requests] * 8)


def slow_agent_cases():
    """Agents slower than --timeout, each a row: --timeout, --retries, what
    the agent is (a script, or "relay" for snmpd behind a LateRelay), its
    settings, and the verdict."""
    v2c = dict(version="1", community=COMMUNITY)
    v3 = dict(version="3", user=NO_AUTH)

    def v2c_answer(request):
        return v2c_response(request, "slow-agent", "late")

    def v3_answer(request):
        return v3_response(request, "slow-agent", "late")

    def stale_time_window():
        # The first two tries go outside the agent's time window and are
        # reported late, together: only a report to a try that carried the
        # agent's time is the agent's last word.
        tries = []

        def script(request):
            tries.append(request)
            if len(tries) == 2:
                return [v3_report(sent, NOT_IN_TIME_WINDOWS) for sent in tries]
            return v3_answer(request) if len(tries) == 3 else None
        return script

    return [(timeout, retries, late(v2c_answer, **lateness), v2c, "ok" if counts else "no-answer")
            for timeout, retries, lateness, counts in LATENESS] + [
        # SNMPv3: the discovery late, the request late, under IDs never sent.
        (1, 3, snmpv3(late(lambda request: v3_report(request, UNKNOWN_ENGINE_IDS), after=2), v3_answer),
         v3, "ok"),
        (1, 3, snmpv3(None, late(v3_answer, after=2)), v3, "ok"),
        (1, 3, snmpv3(None, late(v3_answer, after=2, ids=unsent_ids)), v3, "no-answer"),
        (1, 3, snmpv3(None, stale_time_window()), v3, "ok"),
        # snmpd itself, each answer a timeout late: authPriv as it should be,
        # and a wrong privacy password, to which the agent says nothing.
        (1, 3, "relay", dict(version="3", user=MD5_DES), "ok"),
        (1, 1, "relay", dict(version="3", user=WRONG_PRIV), "wrong-priv"),
    ]


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class SlowAgents(unittest.TestCase):
    """Agents that answer later than --timeout. Each run holds the rows of
    one --timeout and --retries, one device each."""

    def test_an_answer_to_any_try_counts_within_the_whole_time(self):
        agent_port = free_udp_port()
        snmpd = Agent("udp:127.0.0.1:{}".format(agent_port), COMMUNITY, [MD5_DES])
        self.addCleanup(snmpd.stop)
        for (timeout, retries), rows in grouped(slow_agent_cases()).items():
            work = tempfile.TemporaryDirectory()
            self.addCleanup(work.cleanup)
            for number, (_, _, script, settings, _) in rows:
                agent = LateRelay(agent_port) if script == "relay" else ScriptedAgent(script)
                self.addCleanup(agent.stop)
                settings_file("{}/row{}.cfg".format(work.name, number), "127.0.0.1", agent.port, **settings)
            result = check("--json", "--folder", work.name + "/", "--timeout", str(timeout), "--retries",
                           str(retries), *["row{}".format(number) for number, _ in rows])
            lines = [json.loads(line) for line in result.stdout.splitlines()]
            for (number, row), line in zip(rows, lines, strict=True):
                with self.subTest(row=number, timeout=timeout, retries=retries):
                    self.assertEqual(line["verdict"], row[4], line)
                    if row[4] == "ok":
                        self.assertIn(line["sysName"], ("slow-agent", SYS_NAME))
            for secret in SECRETS:
                self.assertNotIn(secret, result.stdout + result.stderr)


class Relay:
    """A UDP relay on 127.0.0.2 that passes the first request it gets to one
    agent and every later one to another, and their answers back."""

    def __init__(self, first_port, later_port):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.2", 0))
        self.port = self.socket.getsockname()[1]
        self.targets = [first_port, later_port]
        self.upstreams = {}  # socket toward an agent -> the client it serves
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while not self._stop.is_set():
            ready, _, _ = select.select([self.socket, *self.upstreams], [], [], 0.05)
            for source in ready:
                data, sender = source.recvfrom(65536)
                if source is not self.socket:
                    self.socket.sendto(data, self.upstreams[source])
                    continue
                upstream = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                upstream.bind(("127.0.0.1", 0))
                self.upstreams[upstream] = sender
                upstream.sendto(data, ("127.0.0.1", self.targets[min(len(self.upstreams), 2) - 1]))

    def stop(self):
        self._stop.set()
        self._thread.join()
        for upstream in self.upstreams:
            upstream.close()
        self.socket.close()


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class UntrustedAnswers(unittest.TestCase):
    """Answers that must not be believed, and agents' texts that must not be
    shown as they come."""

    def folder(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        return work.name + "/"

    def test_forged_answers_from_another_port_count_for_nothing(self):
        forger = Forger()
        self.addCleanup(forger.stop)
        # What the real agent does once the forgery is in, the options that
        # give it the time to, and what the device must show. An agent that
        # answers at once ends the request, so its time is generous and
        # costs nothing; the late one answers each try after the next went.
        cases = [("refuse", ("--timeout", "30", "--retries", "0"), "agent-error", None),
                 ("answer", ("--timeout", "30", "--retries", "0"), "ok", "real-agent"),
                 (1.3, ("--timeout", "1", "--retries", "3"), "ok", "real-agent")]
        for then, timing, verdict, name in cases:
            with self.subTest(then=then):
                agent, forged = agent_beaten_by(forger, then, name)
                folder = self.folder()
                settings_file(folder + "127.0.0.1.cfg", "127.0.0.1", agent.port, "1", community=COMMUNITY)
                result = check("--json", "--folder", folder, *timing, "127.0.0.1")
                agent.stop()  # before the next case's forgery can reach it
                line = json.loads(result.stdout)
                self.assertEqual((line["verdict"], line.get("sysName")), (verdict, name), line)
                self.assertGreater(forged[0], 0)  # the forgery reached a socket

    def test_request_ids_tell_nothing_of_each_other(self):
        seen = []
        agents = [ScriptedAgent(lambda request: seen.append(request)) for _ in range(3)]
        for agent in agents:
            self.addCleanup(agent.stop)
        folder = self.folder()
        for number, agent in enumerate(agents):
            settings_file(folder + "v2c-{}.cfg".format(number), "127.0.0.1", agent.port, "1", community=COMMUNITY)
            settings_file(folder + "v3-{}.cfg".format(number), "127.0.0.1", agent.port, "3", user=NO_AUTH)
        check("--all", "--folder", folder, "--timeout", "0.2", "--retries", "1")
        ids = [int.from_bytes(request.request_id, "big") for request in seen if request.version != 3] + \
              [request.message_id for request in seen if request.version == 3]
        self.assertEqual(len(ids), 3 * 2 + 3 * 2, seen)  # each request and each retry
        ids.sort()
        self.assertGreater(min(later - earlier for earlier, later in zip(ids, ids[1:])), 1000, ids)

    def test_only_answers_under_the_ids_of_a_try_count(self):
        def stray_then_answer(request):
            # From another engine, naming the user, under a message ID that no
            # request carried: the library cannot read it, and it answers nothing.
            stray = v3_report(request, UNKNOWN_ENGINE_IDS, engine_id=b"another-engine",
                              user=NO_AUTH.name.encode(), message_id=request.message_id ^ 0x5A5A)
            return [stray, v3_response(request, "real-agent", "the real one")]

        cases = [  # the agent's first message to the request for the values, the requests for them
            # The report tells the agent's time: the request goes again, as a request of its own.
            (lambda request: v3_report(request, NOT_IN_TIME_WINDOWS), 2),
            (stray_then_answer, 1),
        ]
        for first, requests in cases:
            with self.subTest(requests=requests):
                asked = []

                def script(request):
                    if not request.user:
                        return v3_report(request, UNKNOWN_ENGINE_IDS)  # the discovery
                    asked.append(request)
                    return first(request) if len(asked) == 1 else v3_response(request, "real-agent", "")

                agent = ScriptedAgent(script)
                self.addCleanup(agent.stop)
                folder = self.folder()
                settings_file(folder + "127.0.0.1.cfg", "127.0.0.1", agent.port, "3", user=NO_AUTH)
                line = json.loads(check("--json", "--folder", folder, "--timeout", "1", "--retries", "0",
                                        "127.0.0.1").stdout)
                self.assertEqual((line["verdict"], line.get("sysName")), ("ok", "real-agent"), line)
                self.assertEqual(len(asked), requests)
                for ids in ([request.request_id for request in asked], [request.message_id for request in asked]):
                    self.assertEqual(len(set(ids)), requests, ids)
                message_ids = sorted(request.message_id for request in asked)
                self.assertTrue(all(later - earlier > 1000 for earlier, later in zip(message_ids, message_ids[1:])),
                                message_ids)

    def test_an_engine_that_changed_between_discovery_and_request(self):
        # Two snmpd agents of one user with engine IDs of their own behind a
        # relay: the discovery finds one engine, the request reaches the other.
        first_port, later_port = free_udp_port(), free_udp_port()
        agents = [Agent("udp:127.0.0.1:{}".format(port), COMMUNITY, [MD5_DES, MD5_ONLY], ["engineID " + engine])
                  for port, engine in ((first_port, "engine-one"), (later_port, "engine-two"))]
        for agent in agents:
            self.addCleanup(agent.stop)
        folder = self.folder()
        for user in (MD5_DES, MD5_ONLY):
            with self.subTest(user=user.name):
                relay = Relay(first_port, later_port)
                self.addCleanup(relay.stop)
                settings_file(folder + "127.0.0.2.cfg", "127.0.0.2", relay.port, "3", user=user)
                result = check("--json", "--folder", folder, "--timeout", "0.5", "--retries", "1", "127.0.0.2")
                line = json.loads(result.stdout)
                self.assertEqual(line["verdict"], "engine-changed", line)
                self.assertIn("engine ID changed", line["reason"])

    def test_agent_texts_cut_in_lines_and_whole_in_json(self):
        description = "Long OS " + "\u00e9" * 29000  # 58 KB
        agent = ScriptedAgent(lambda request: v2c_response(request, "n" * 300, description + "\nsecond line"))
        self.addCleanup(agent.stop)
        folder = self.folder()
        settings_file(folder + "127.0.0.1.cfg", "127.0.0.1", agent.port, "1", community=COMMUNITY)
        text = check("--folder", folder, "--timeout", "1", "127.0.0.1").stdout
        self.assertRegex(text, r'^127\.0\.0\.1: OK, "n{160}\.\.\.", "Long OS \u00e9{152}\.\.\.", up 0:00:42, '
                               r'\d+\.\d ms\n$')
        line = json.loads(check("--json", "--folder", folder, "--timeout", "1", "127.0.0.1").stdout)
        self.assertEqual((line["sysName"], line["sysDescr"]), ("n" * 300, description))

    def test_names_that_differ_in_bytes_that_are_not_utf8_stay_apart_in_json(self):
        folder = self.folder()
        names = [b"dev-\xff", b"dev-\xfe", b"dev-\xc3", "dev-\u00e9".encode(), b"dev-\\udcff"]
        result = subprocess.run([PROGRAM.encode(), b"--json", b"--folder", folder.encode(), *names],
                                capture_output=True, timeout=60)
        self.assertTrue(result.stdout.isascii())
        lines = [json.loads(line) for line in result.stdout.splitlines()]
        # Each byte that is not UTF-8 is U+FFFD, and the member's bytes follow it.
        self.assertEqual([bytes.fromhex(line["addressBytes"]) if "addressBytes" in line
                          else line["address"].encode() for line in lines], names)
        self.assertEqual([line["address"] for line in lines[:2]], ["dev-\ufffd", "dev-\ufffd"])
        self.assertNotIn("addressBytes", lines[3])
        self.assertEqual(bytes.fromhex(lines[0]["reasonBytes"]),
                         "no settings file {}dev-".format(folder).encode() + b"\xff.cfg")


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class CommandLine(unittest.TestCase):
    def test_usage_errors_exit_with_2(self):
        for arguments in ([], ["--all", "10.0.0.1"], ["--jobs", "0", "10.0.0.1"], ["--timeout", "x", "1.2.3.4"],
                          ["--bogus", "127.0.0.1"]):
            with self.subTest(arguments=arguments):
                result = check(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertIn("Try 'snmpcfg-check --help'", result.stderr)

    def test_help_and_version(self):
        result = check("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("--all", result.stdout)
        version = check("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout, r"^snmpcfg-check \d+\.\d+\.\d+\n$")

    def test_missing_folder_fails_and_says_so(self):
        with tempfile.TemporaryDirectory() as folder:
            result = check("--all", "--folder", folder + "/absent")
            self.assertEqual(result.returncode, 1)
            self.assertIn("cannot read the folder " + folder + "/absent/", result.stderr)
            empty = check("--all", "--folder", folder)
            self.assertEqual(empty.returncode, 0)
            self.assertIn("no settings files in", empty.stderr)

    def test_more_jobs_than_open_files_allow(self):
        # Each request holds a socket: with a low limit on open files, the
        # run waits for room instead of failing devices on its own account.
        def low_limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64))

        with tempfile.TemporaryDirectory() as folder, \
                socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as silent:
            silent.bind(("127.0.0.1", 0))
            for number in range(120):
                settings_file("{}/d{:03}.cfg".format(folder, number), "127.0.0.1", silent.getsockname()[1],
                              "1", community=COMMUNITY)
            result = subprocess.run(
                [PROGRAM, "--all", "--json", "--folder", folder, "--jobs", "200", "--timeout", "0.2",
                 "--retries", "0"], capture_output=True, text=True, timeout=60, preexec_fn=low_limit)
        self.assertEqual(result.returncode, 1, result.stderr)
        reasons = {json.loads(line)["reason"] for line in result.stdout.splitlines()}
        self.assertEqual(len(result.stdout.splitlines()), 120)
        self.assertEqual(reasons, {NO_ANSWER_COMMUNITY})

    def test_each_retry_is_sent_before_the_device_counts_as_silent(self):
        for retries in (0, 2):
            with self.subTest(retries=retries), tempfile.TemporaryDirectory() as folder, \
                    socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as silent:
                silent.bind(("127.0.0.1", 0))
                # Named after the address it asks: the line names no other agent.
                settings_file(folder + "/127.0.0.1.cfg", "127.0.0.1", silent.getsockname()[1], "1",
                              community=COMMUNITY)
                result = check("--folder", folder, "--timeout", "0.2", "--retries", str(retries), "127.0.0.1")
                self.assertEqual(result.stdout, "127.0.0.1: FAILED, " + NO_ANSWER_COMMUNITY + "\n")
                silent.setblocking(False)
                requests = 0
                while True:
                    try:
                        silent.recv(65536)
                    except BlockingIOError:
                        break
                    requests += 1
                self.assertEqual(requests, retries + 1)

    def test_characters_that_look_like_a_blank_show_as_a_question_mark(self):
        with tempfile.TemporaryDirectory() as work:
            folder = work + "/"
            names = ["127.0.0.1" + c for c in BLANK_LOOKING]
            result = check("--folder", folder, *names)
            self.assertEqual(result.stdout.splitlines(), [
                "127.0.0.1?: FAILED, no settings file {}127.0.0.1?.cfg".format(folder)] * len(names))
            lines = [json.loads(line) for line in check("--json", "--folder", folder, *names).stdout.splitlines()]
            self.assertEqual([line["address"] for line in lines], names)
            for c in BLANK_LOOKING:
                with self.subTest(character=hex(ord(c))):
                    self.assertEqual(check("--all", "--folder", work + c).stderr,
                                     "snmpcfg-check: cannot read the folder {}?/: No such file or directory\n".format(
                                         work))
                    self.assertTrue(check("--bogus" + c, "10.0.0.1").stderr.startswith(
                        'snmpcfg-check: unknown option "--bogus?"\n'))

    def test_default_folder_is_the_dialogs(self):
        # Beside a copy of the program, ../../Conf/Quelm/ is inside the temporary
        # tree; a configured absolute folder is named as it stands.
        with tempfile.TemporaryDirectory() as root:
            program = os.path.join(root, "a", "bin", "snmpcfg-check")
            os.makedirs(os.path.dirname(program))
            folder = os.path.join(root, "a", "bin", DEFAULT_FOLDER)
            if not os.path.isabs(DEFAULT_FOLDER):
                os.makedirs(folder)
            with open(PROGRAM, "rb") as source, open(program, "wb") as copy:
                copy.write(source.read())
            os.chmod(program, 0o755)
            result = subprocess.run([program, "10.9.9.9"], capture_output=True, text=True, timeout=30)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout, "10.9.9.9: FAILED, no settings file {}10.9.9.9.cfg\n".format(folder))


if __name__ == "__main__":
    unittest.main()
