"""snmpcfg-set --verify against real snmpd agents on 127.0.0.1: a device
whose agent answers the new settings is saved, one whose agent answers only
the old ones and a silent one keep their files, with the checker's verdict."""

import json
import os
import socket
import tempfile
import unittest

from set_fixture import PROGRAM, read_record, run, v2c_file, write_private
from forged_answers import Forger, agent_beaten_by  # noqa: E402  (beside the checker's tests, as set_fixture finds them)
from late_agents import LATENESS, grouped, late
from scripted_agent import ScriptedAgent, v2c_response
from snmp_agent import Agent, User, free_udp_port

OLD = "old-community-1"
NEW = "new-community-44d1"
USER = User("opsset", "SHA", "auth-pass-verify-81", "DES", "priv-pass-verify-29")


SWITCHED, UNSWITCHED, SILENT = "127.0.0.2", "127.0.0.3", "127.0.0.4"


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class Verify(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.port = free_udp_port()
        # One agent switched to the new settings, one still on the old ones,
        # and a socket that never answers, each on an address of its own.
        cls.switched = Agent("udp:{}:{}".format(SWITCHED, cls.port), NEW, [USER])
        cls.unswitched = Agent("udp:{}:{}".format(UNSWITCHED, cls.port), OLD)
        cls.silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        cls.silent.bind((SILENT, cls.port))

    @classmethod
    def tearDownClass(cls):
        cls.switched.stop()
        cls.unswitched.stop()
        cls.silent.close()

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.folder = self.work.name + "/"
        for address in (SWITCHED, UNSWITCHED, SILENT):
            v2c_file(self.folder, address, port=self.port, community=OLD)
        self.secrets = {}
        for name, text in (("community", NEW), ("auth", USER.auth_password), ("priv", USER.priv_password)):
            self.secrets[name] = write_private(os.path.join(self.work.name, name), text + "\n")

    def tearDown(self):
        self.work.cleanup()

    def bytes_of(self, address):
        with open(self.folder + address + ".cfg", "rb") as source:
            return source.read()

    def set(self, *arguments):
        return run("--folder", self.folder, "--verify", "--timeout", "0.5", "--retries", "0", *arguments,
                   SWITCHED, UNSWITCHED, SILENT)

    def assert_only_the_switched_device_saved(self, result, verdicts):
        self.assertEqual(result.returncode, 1, result.stderr)
        objects = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual([(o["address"], o["result"], o["verdict"]) for o in objects], [
            (SWITCHED, "changed", "ok"), (UNSWITCHED, "not-changed", verdicts[0]),
            (SILENT, "not-changed", verdicts[1])])
        for o in objects[1:]:
            self.assertTrue(o["reason"].startswith("the agent does not answer the new settings: "), o)
        for secret in (NEW, USER.auth_password, USER.priv_password):
            self.assertNotIn(secret, result.stdout + result.stderr)

    def test_a_rotated_community_is_saved_only_where_the_agent_takes_it(self):
        kept = {address: self.bytes_of(address) for address in (UNSWITCHED, SILENT)}
        result = self.set("--json", "--read-community=" + self.secrets["community"])
        self.assert_only_the_switched_device_saved(result, ["no-answer", "no-answer"])
        self.assertEqual(dict(read_record(self.folder + SWITCHED + ".cfg"))["GetCommStr"], NEW)
        for address, data in kept.items():
            self.assertEqual(self.bytes_of(address), data)
        # Run again as agents are switched: the saved device is already set.
        again = self.set("--read-community=" + self.secrets["community"])
        self.assertEqual(again.stdout.splitlines()[0], SWITCHED + ": already set")
        self.assertIn(UNSWITCHED + ": not changed, the agent does not answer the new settings: no answer",
                      again.stdout)

    def test_a_migration_to_v3_moves_only_the_devices_whose_agents_know_the_user(self):
        kept = {address: self.bytes_of(address) for address in (UNSWITCHED, SILENT)}
        result = self.set("--json", "--version", "v3", "--user", USER.name, "--auth-protocol", "sha",
                          "--priv-protocol", "des", "--auth-password=" + self.secrets["auth"],
                          "--priv-password=" + self.secrets["priv"])
        self.assert_only_the_switched_device_saved(result, ["unknown-user", "no-answer"])
        record = dict(read_record(self.folder + SWITCHED + ".cfg"))
        self.assertEqual((record["Version"], record["SecurityName"], record["AuthProtocol"],
                          record["PrivProtocol"], record["SecurityLevel"]), ("3", USER.name, "2", "1", "2"))
        for address, data in kept.items():
            self.assertEqual(self.bytes_of(address), data)

    def test_a_forged_answer_from_another_port_saves_nothing(self):
        forger = Forger()
        self.addCleanup(forger.stop)
        # What the real agent does with the new community once the forgery
        # is in, the options that give it the time to, and what becomes of
        # the device. An agent that answers at once ends the request, so its
        # time is generous and costs nothing; the late one answers each try
        # after the next went.
        cases = [("refuse", ("--timeout", "30", "--retries", "0"), ("not-changed", "agent-error")),
                 ("answer", ("--timeout", "30", "--retries", "0"), ("changed", "ok")),
                 (1.3, ("--timeout", "1", "--retries", "3"), ("changed", "ok"))]
        for then, timing, outcome in cases:
            with self.subTest(then=then):
                agent, forged = agent_beaten_by(forger, then)
                v2c_file(self.folder, "127.0.0.1", port=agent.port, community=OLD)
                before = self.bytes_of("127.0.0.1")
                result = run("--folder", self.folder, "--verify", *timing, "--json",
                             "--read-community=" + self.secrets["community"], "127.0.0.1")
                agent.stop()  # before the next case's forgery can reach it
                line = json.loads(result.stdout)
                self.assertEqual((line["result"], line["verdict"]), outcome, line)
                self.assertGreater(forged[0], 0)  # the forgery reached a socket
                changed = outcome[0] == "changed"
                saved = dict(read_record(self.folder + "127.0.0.1.cfg"))["GetCommStr"]
                self.assertEqual(saved, NEW if changed else OLD)
                if not changed:
                    self.assertEqual(self.bytes_of("127.0.0.1"), before)

    def test_a_late_answer_to_any_try_counts_within_the_whole_time(self):
        def answer(request):
            return v2c_response(request, "slow-agent", "late")

        for (timeout, retries), rows in grouped(LATENESS).items():
            addresses = []
            for number, (_, _, lateness, _) in rows:
                addresses.append("127.0.1.{}".format(number + 1))
                agent = ScriptedAgent(late(answer, **lateness), addresses[-1])
                self.addCleanup(agent.stop)
                v2c_file(self.folder, addresses[-1], port=agent.port, community=OLD)
            result = run("--folder", self.folder, "--verify", "--json", "--timeout", str(timeout), "--retries",
                         str(retries), "--read-community=" + self.secrets["community"], *addresses)
            lines = [json.loads(line) for line in result.stdout.splitlines()]
            for address, (number, (_, _, _, counts)), line in zip(addresses, rows, lines, strict=True):
                with self.subTest(row=number, timeout=timeout, retries=retries):
                    self.assertEqual((line["result"], line["verdict"]),
                                     ("changed", "ok") if counts else ("not-changed", "no-answer"), line)
                    saved = dict(read_record(self.folder + address + ".cfg"))["GetCommStr"]
                    self.assertEqual(saved, NEW if counts else OLD)
