"""snmpcfg-set under a low open-file limit (`prlimit`, as `ulimit -n` sets
it): a run sizes its batches and its requests to the limit, so that every
device is changed at any limit at which one device at a time fits, with or
without --verify against a real snmpd; a limit too low for even that is a
usage error that names the least limit and changes nothing."""

import os
import re
import subprocess
import tempfile
import unittest

from set_fixture import PROGRAM, read_record, snapshot, v2c_file
from snmp_agent import Agent, free_udp_port

NEW = "new-community-0fd3"
LIMITS = [6, 12, 16, 24, 32, 48, 64, 100]  # 6: too low for even one device
TOO_LOW = re.compile(r"snmpcfg-set: the open-file limit \(ulimit -n\) is (\d+), too low to do even one "
                     r"device at a time: it must be at least (\d+)\n")
# snmpd takes one line of addresses to listen on: as many as it holds.
ANSWERING = ["127.0.1.{}".format(n) for n in range(1, 46)]
PLAIN = ["10.3.{}.{}".format(n // 250, n % 250 + 1) for n in range(300)]


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
class OpenFileLimit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.port = free_udp_port()
        cls.agent = Agent(",".join("udp:{}:{}".format(a, cls.port) for a in ANSWERING), NEW)

    @classmethod
    def tearDownClass(cls):
        cls.agent.stop()

    def setUp(self):
        # tmpfs: a batch of one costs no flush of a disk.
        work = tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
        self.addCleanup(work.cleanup)
        self.work = work.name + "/"
        self.secret = self.work + "secret"
        with open(self.secret, "w") as out:
            out.write(NEW + "\n")
        os.chmod(self.secret, 0o600)

    def devices(self, name, addresses, port):
        folder = self.work + name + "/"
        os.mkdir(folder)
        for address in addresses:
            v2c_file(folder, address, port=port)
        return folder

    def run_at(self, limit, folder, options):
        return subprocess.run(["prlimit", "--nofile={0}:{0}".format(limit), PROGRAM, "--folder", folder,
                               "--read-community=" + self.secret, "--retries", "0", *options, "--all"],
                              capture_output=True, text=True, timeout=120)

    def assert_all_changed(self, result, folder, addresses):
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(result.stdout.splitlines(), [a + ": changed GetCommStr (changed)" for a in addresses])
        for address in addresses:
            self.assertEqual(dict(read_record(folder + address + ".cfg"))["GetCommStr"], NEW)

    def test_every_device_is_changed_at_any_limit_that_fits_one(self):
        modes = [("plain", PLAIN, 161, []), ("--verify", ANSWERING, self.port, ["--verify"])]
        for mode, addresses, port, options in modes:
            least = None
            for limit in LIMITS:
                with self.subTest(mode=mode, limit=limit):
                    folder = self.devices("{}-{}".format(mode, limit), addresses, port)
                    before = snapshot(folder)
                    result = self.run_at(limit, folder, options)
                    refused = TOO_LOW.fullmatch(result.stderr)
                    if limit < 10:
                        self.assertTrue(refused, result.stderr)
                        self.assertEqual((result.returncode, result.stdout), (2, ""))
                        self.assertEqual(snapshot(folder), before)
                        least = int(refused.group(2))
                        self.assertEqual(int(refused.group(1)), limit)
                        self.assertGreater(least, limit)
                    else:
                        self.assert_all_changed(result, folder, addresses)
            # The least limit that a refusal names is enough.
            with self.subTest(mode=mode, limit=least):
                self.assertIsNotNone(least, "no refusal named the least limit")
                folder = self.devices(mode + "-least", addresses, port)
                self.assert_all_changed(self.run_at(least, folder, options), folder, addresses)


if __name__ == "__main__":
    unittest.main()
