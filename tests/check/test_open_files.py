"""snmpcfg-check under a low open-file limit (`prlimit`, as `ulimit -n` sets
it): a run asks as many agents at once as the limit leaves room for, so that
every device is checked at any limit at which one device at a time fits; a
limit too low for even that is a usage error that names the least limit."""

import json
import os
import re
import subprocess
import tempfile
import unittest

from snmp_agent import Agent, free_udp_port, settings_file

PROGRAM = os.environ.get("SNMPCFG_CHECK", "")
COMMUNITY = "limit-community-61"
LIMITS = [4, 8, 12, 16, 24, 48]  # 4: too low for even one device
TOO_LOW = re.compile(r"snmpcfg-check: the open-file limit \(ulimit -n\) is (\d+), too low to do even one "
                     r"device at a time: it must be at least (\d+)\n")
# snmpd takes one line of addresses to listen on: as many as it holds.
ADDRESSES = ["127.0.1.{}".format(n) for n in range(1, 46)]


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_CHECK")
class OpenFileLimit(unittest.TestCase):
    def setUp(self):
        port = free_udp_port()
        self.agent = Agent(",".join("udp:{}:{}".format(a, port) for a in ADDRESSES), COMMUNITY)
        self.addCleanup(self.agent.stop)
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.folder = work.name + "/"
        for address in ADDRESSES:
            settings_file(self.folder + address + ".cfg", address, port, "1", community=COMMUNITY)

    def check_at(self, limit, report="--json"):
        return subprocess.run(["prlimit", "--nofile={0}:{0}".format(limit), PROGRAM, "--folder", self.folder,
                               report, "--retries", "0", "--all"], capture_output=True, text=True, timeout=120)

    def assert_all_answered(self, result):
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        lines = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual([(line["address"], line["verdict"]) for line in lines], [(a, "ok") for a in ADDRESSES])

    def test_every_device_is_checked_at_any_limit_that_fits_one(self):
        least = None
        for limit in LIMITS:
            with self.subTest(limit=limit):
                result = self.check_at(limit)
                if limit < 8:
                    refused = TOO_LOW.fullmatch(result.stderr)
                    self.assertTrue(refused, result.stderr)
                    self.assertEqual((result.returncode, result.stdout), (2, ""))
                    self.assertEqual(int(refused.group(1)), limit)
                    least = int(refused.group(2))
                    self.assertGreater(least, limit)
                else:
                    self.assert_all_answered(result)
        # A monitoring engine is told that the run could not tell.
        with self.subTest(limit=4, report="--monitoring"):
            result = self.check_at(4, "--monitoring")
            self.assertEqual((result.returncode, result.stderr), (3, ""))
            self.assertRegex(result.stdout, r"^SNMPCFG UNKNOWN - the open-file limit \(ulimit -n\) is 4, too low")
        # The least limit that a refusal names is enough.
        with self.subTest(limit=least):
            self.assertIsNotNone(least, "no refusal named the least limit")
            self.assert_all_answered(self.check_at(least))


if __name__ == "__main__":
    unittest.main()
