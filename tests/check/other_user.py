"""The user whom the tests run programs as to attack them, `nobody`, the
files that it may or may not read, and the links that it plants."""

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


def folder_with_links(test, folder, sticky, links):
    """Makes `folder`, everyone's with the sticky bit or only its owner's to
    write, with symbolic links to settings files in it: (name, target,
    whether nobody owns it), each name an address. A link of nobody's needs
    root: the test is skipped without."""
    if any(nobodys for _, _, nobodys in links) and os.geteuid() != 0:
        test.skipTest("only root can plant a link as nobody")
    os.mkdir(folder)
    os.chmod(folder, 0o1777 if sticky else 0o755)
    for name, target, nobodys in links:
        os.symlink(target + ".cfg", os.path.join(folder, name + ".cfg"))
        if nobodys:
            nobody = pwd.getpwnam("nobody")
            os.lchown(os.path.join(folder, name + ".cfg"), nobody.pw_uid, nobody.pw_gid)
