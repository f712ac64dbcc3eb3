"""The built snmpcfg-check with --addresses: a list in a file or on standard
input drives the run exactly as the same addresses on the command line, and
a list that cannot be used is a usage error before any agent is asked."""

import json
import os
import subprocess
import unittest

from other_user import OpenWorkTestCase, as_nobody
from scripted_agent import ScriptedAgent
from snmp_agent import Agent, free_udp_port, settings_file

PROGRAM = os.environ.get("SNMPCFG_CHECK", "")
COMMUNITY = "list-community-4b7d"
WRONG_COMMUNITY = "wrong-list-community-19e0"

# As an editor on Windows saves it: CR LF line ends, comments, blank and
# indented lines, an address twice, one without a file, one that names none,
# and no line end at the end.
LIST = ("# core switches\r\n"
        "127.0.0.2\r\n"
        "\r\n"
        "  127.0.0.3\t\r\n"
        "\t# retired: 127.0.0.9\r\n"
        "127.0.0.2\r\n"
        "127.0.0.4\r\n"
        "../127.0.0.2\r\n"
        "127.0.0.5")
ADDRESSES = ["127.0.0.2", "127.0.0.3", "127.0.0.2", "127.0.0.4", "../127.0.0.2", "127.0.0.5"]


def check(*arguments, input=None, prefix=()):
    return subprocess.run(list(prefix) + [PROGRAM] + list(arguments), input=input, capture_output=True,
                          text=True, timeout=60)


class Folder(OpenWorkTestCase):
    def setUp(self):
        super().setUp()
        self.folder = self.work + "/"


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class ListedAddresses(Folder):
    def test_a_list_runs_as_its_addresses_on_the_command_line(self):
        port = free_udp_port()
        agent = Agent("udp:127.0.0.1:{}".format(port), COMMUNITY)
        self.addCleanup(agent.stop)
        for address, community in (("127.0.0.2", COMMUNITY), ("127.0.0.3", WRONG_COMMUNITY),
                                   ("127.0.0.4", COMMUNITY)):
            settings_file(self.folder + address + ".cfg", "127.0.0.1", port, "1", community=community)
        listed = self.write("devices.txt", LIST)
        common = ["--json", "--folder", self.folder, "--timeout", "0.5", "--retries", "0"]

        def verdicts(result):
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertEqual(result.stderr, "")
            # What may differ between two runs of the same devices.
            return [{key: value for key, value in json.loads(line).items()
                     if key not in ("roundTripMs", "sysUpTime")} for line in result.stdout.splitlines()]

        given = verdicts(check(*common, *ADDRESSES))
        self.assertEqual([line["address"] for line in given], ADDRESSES)
        self.assertEqual([line["verdict"] for line in given],
                         ["ok", "no-answer", "ok", "ok", "file-problem", "file-problem"])
        self.assertEqual(verdicts(check(*common, "--addresses=" + listed)), given)
        self.assertEqual(verdicts(check(*common, "--addresses", "-", input=LIST)), given)


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class UnusableLists(Folder):
    def test_usage_errors_ask_no_agent(self):
        agent = ScriptedAgent(lambda request: None)
        self.addCleanup(agent.stop)
        settings_file(self.folder + "127.0.0.2.cfg", "127.0.0.1", agent.port, "1", community=COMMUNITY)
        good = self.write("good.txt", "127.0.0.2\n")
        empty = self.write("empty.txt", "")
        bad = self.write("bad.txt", "127.0.0.2\n127.0.0.2 127.0.0.3\n")
        locked = self.write("locked.txt", "127.0.0.2\n", 0o600)
        missing = self.folder + "missing.txt"
        settings = self.folder + "127.0.0.2.cfg"
        usage = "\nTry 'snmpcfg-check --help' for more information.\n"
        one_a_line = "one address a line, with no blank or control character inside it"
        cases = [  # arguments, standard input, as nobody, what standard error says
            (["--addresses", missing], None, False, "--addresses: cannot read {}: No such file or directory\n"
             .format(missing)),
            (["--addresses", self.folder], None, False, "--addresses: cannot read {}: Is a directory\n"
             .format(self.folder)),
            (["--addresses", empty], None, False, "--addresses: {} holds no address\n".format(empty)),
            (["--addresses=-"], "# none yet\n\n", False, "--addresses: standard input holds no address\n"),
            (["--addresses=-"], "", False, "--addresses: standard input holds no address\n"),
            (["--addresses", bad], None, False, "--addresses: {}, line 2: {}\n".format(bad, one_a_line)),
            # A settings file named by mistake: nothing of it is shown.
            (["--addresses", settings], None, False, "--addresses: {}, line 1: {}\n".format(settings, one_a_line)),
            (["--addresses", locked], None, True, "--addresses: cannot read {}: Permission denied\n"
             .format(locked)),
            (["--addresses", good, "127.0.0.2"], None, False, "--addresses takes no addresses on the command line"
             + usage),
            (["--all", "--addresses", good], None, False, "--all and --addresses cannot be combined" + usage),
        ]
        for arguments, input, by_nobody, error in cases:
            with self.subTest(arguments=arguments, input=input):
                if by_nobody and os.geteuid() != 0:
                    self.skipTest("only root can run a program as nobody")
                result = check("--folder", self.folder, "--timeout", "0.2", *arguments, input=input,
                               prefix=as_nobody() if by_nobody else ())
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertEqual(result.stderr, "snmpcfg-check: " + error)
                self.assertNotIn(COMMUNITY, result.stderr)
        self.assertEqual(agent.requests, 0)

        # A list that can be read reaches the agent: nobody's own, and root's for root.
        runs = [(good, as_nobody()), (locked, ())] if os.geteuid() == 0 else [(good, ())]
        for listed, prefix in runs:
            result = check("--folder", self.folder, "--timeout", "0.2", "--retries", "0",
                           "--addresses", listed, prefix=prefix)
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertEqual(result.stdout, "127.0.0.2: FAILED (agent 127.0.0.1), no answer: wrong community, "
                                            "or the agent is unreachable\n")
        self.assertGreater(agent.requests, 0)


if __name__ == "__main__":
    unittest.main()
