"""The built snmpcfg-set with --addresses: a list in a file or on standard
input changes exactly what the same addresses on the command line change,
and a list that cannot be used is a usage error that changes nothing."""

import os
import subprocess
import unittest

from set_fixture import PROGRAM, read_record, run, snapshot, v2c_file
from other_user import OpenWorkTestCase, as_nobody  # noqa: E402  (beside the checker's tests, as set_fixture finds them)

NEW_COMMUNITY = "list-community-c21f"
# CR LF line ends, comments, blank and indented lines, an address twice, one
# without a file, one that the dialog refuses, and no line end at the end.
LIST = ("# floor 2\r\n"
        "10.0.0.1\r\n"
        "\r\n"
        "  10.0.0.2\t\r\n"
        "\t# 10.0.0.3 stays as it is\r\n"
        "10.0.0.1\r\n"
        "10.0.0.9\r\n"
        "../10.0.0.3")
ADDRESSES = ["10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.9", "../10.0.0.3"]


class Work(OpenWorkTestCase):
    def devices(self, name):
        """A folder of three devices' files."""
        folder = os.path.join(self.work, name) + "/"
        os.mkdir(folder)
        for address in ("10.0.0.1", "10.0.0.2", "10.0.0.3"):
            v2c_file(folder, address)
        return folder


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class ListedAddresses(Work):
    def test_a_list_changes_what_its_addresses_on_the_command_line_change(self):
        secret = self.write("community", NEW_COMMUNITY + "\n", 0o600)
        listed = self.write("devices.txt", LIST)
        ways = {  # how the devices are named: arguments, standard input
            "command line": (ADDRESSES, None),
            "file": (["--addresses=" + listed], None),
            "standard input": (["--addresses", "-"], LIST),
        }
        outcomes = {}
        for way, (arguments, input) in ways.items():
            folder = self.devices(way.replace(" ", "-"))
            untouched = snapshot(folder)["10.0.0.3.cfg"]
            result = run("--folder", folder, "--port", "1161", "--read-community=" + secret, *arguments,
                         input=input)
            self.assertEqual(result.stderr, "")
            self.assertEqual(snapshot(folder)["10.0.0.3.cfg"], untouched, way)
            records = {name: [(key, value) for key, value in read_record(folder + name)
                              if key not in ("UpdateDate", "UpdateTime")]
                       for name in sorted(os.listdir(folder))}
            outcomes[way] = (result.returncode, result.stdout.replace(folder, "FOLDER/"), records)

        returncode, lines, records = outcomes["command line"]
        self.assertEqual((returncode, lines.splitlines()), (1, [
            "10.0.0.1: changed AgentPort 161 -> 1161, GetCommStr (changed)",
            "10.0.0.2: changed AgentPort 161 -> 1161, GetCommStr (changed)",
            "10.0.0.1: changed AgentPort 161 -> 1161, GetCommStr (changed)",
            "10.0.0.9: not changed, no settings file FOLDER/10.0.0.9.cfg (--create makes one)",
            "../10.0.0.3: not changed, Warning : IP Address is invalid!"]))
        self.assertEqual(dict(records["10.0.0.1.cfg"])["GetCommStr"], NEW_COMMUNITY)
        self.assertEqual(outcomes["file"], outcomes["command line"])
        self.assertEqual(outcomes["standard input"], outcomes["command line"])


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class UnusableLists(Work):
    def test_unusable_lists_change_nothing(self):
        folder = self.devices("devices")
        no_secret = self.write("no-secret", "")
        good = self.write("good.txt", "10.0.0.1\n")
        empty = self.write("empty.txt", "")
        bad = self.write("bad.txt", "10.0.0.1\n\n10.0.0.2,10.0.0.3 10.0.0.4\n")
        locked = self.write("locked.txt", "10.0.0.1\n", 0o600)
        missing = os.path.join(self.work, "missing.txt")
        usage = "\nTry 'snmpcfg-set --help' for more information.\n"
        one_a_line = "one address a line, with no blank or control character inside it"
        cases = [  # arguments, standard input, as nobody, what standard error says
            (["--addresses", missing], None, False, "--addresses: cannot read {}: No such file or directory\n"
             .format(missing)),
            (["--addresses", empty], None, False, "--addresses: {} holds no address\n".format(empty)),
            (["--addresses=-"], "", False, "--addresses: standard input holds no address\n"),
            (["--addresses", bad], None, False, "--addresses: {}, line 3: {}\n".format(bad, one_a_line)),
            (["--addresses", locked], None, True, "--addresses: cannot read {}: Permission denied\n"
             .format(locked)),
            # The list is read first: a secret is not asked for a list that cannot be had.
            (["--addresses", missing, "--read-community=" + no_secret], None, False,
             "--addresses: cannot read {}: No such file or directory\n".format(missing)),
            (["--addresses", good, "10.0.0.2"], None, False,
             "--addresses takes no addresses on the command line" + usage),
            (["--addresses", good, "--all"], None, False, "--all and --addresses cannot be combined" + usage),
            (["--addresses=-", "--write-community=-"], "10.0.0.1\n", False,
             "standard input cannot give both the addresses and a secret" + usage),
            # Standard input by another name is standard input too.
            (["--addresses=/dev/stdin", "--write-community=-"], "10.0.0.1\n", False,
             "standard input cannot give both the addresses and a secret" + usage),
            (["--addresses=-", "--auth-password=/proc/self/fd/0"], "10.0.0.1\n", False,
             "standard input cannot give both the addresses and a secret" + usage),
        ]
        before = snapshot(folder)
        for arguments, input, by_nobody, error in cases:
            with self.subTest(arguments=arguments, input=input):
                if by_nobody and os.geteuid() != 0:
                    self.skipTest("only root can run a program as nobody")
                result = subprocess.run((as_nobody() if by_nobody else []) + [
                    PROGRAM, "--folder", folder, "--port", "1161", *arguments], input=input,
                    capture_output=True, text=True, timeout=60)
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertEqual(result.stderr, "snmpcfg-set: " + error)
                self.assertEqual(snapshot(folder), before)

        # A list that nobody can read gets nobody as far as root's files, which stay as they are.
        if os.geteuid() == 0:
            result = subprocess.run(as_nobody() + [PROGRAM, "--folder", folder, "--port", "1161",
                                                   "--addresses", good], capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertEqual(result.stdout, "10.0.0.1: not changed, {}10.0.0.1.cfg: Permission denied\n"
                             .format(folder))
            self.assertEqual(snapshot(folder), before)


if __name__ == "__main__":
    unittest.main()
