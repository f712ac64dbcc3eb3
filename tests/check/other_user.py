"""The user whom the tests run programs as to attack them, `nobody`, and
files that it may or may not read."""

import os
import pwd
import tempfile
import unittest


def as_nobody():
    """The command prefix that runs a program as nobody, without root's
    groups; only root can use it."""
    nobody = pwd.getpwnam("nobody")
    return ["setpriv", "--reuid={}".format(nobody.pw_uid), "--regid={}".format(nobody.pw_gid), "--clear-groups"]


class OpenWorkTestCase(unittest.TestCase):
    """A temporary folder that nobody may look in; each file in it says by
    its mode whether nobody may read it."""

    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        os.chmod(work.name, 0o755)
        self.work = work.name

    def write(self, name, text, mode=0o644):
        """The file `name` holding `text` exactly as given, line ends too."""
        path = os.path.join(self.work, name)
        with open(path, "w", newline="") as out:
            out.write(text)
        os.chmod(path, mode)
        return path
