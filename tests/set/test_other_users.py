"""snmpcfg-set beside another user who may write the settings folder: a file
of that user's is handed no secret, neither written into it nor sent to the
agent that it names, while the files of the folder's owner are saved as
before."""

import os
import pwd
import socket
import stat
import subprocess
import tempfile
import unittest

from set_fixture import PROGRAM, read_bytes, read_record, v2c_file
from other_user import as_nobody  # noqa: E402  (beside the checker's tests, as set_fixture finds them)

DEVICE = "127.0.0.41"
NEW = "new-community-7e0d"
OTHERS = "The file belongs to neither this user nor the folder's owner"
OTHERS_LINK = "A link to the file belongs to neither this user nor its folder's owner"
MEMBER = 4242  # a user with no name, who shares the folder's group


@unittest.skipUnless(PROGRAM, "needs SNMPCFG_SET")
@unittest.skipIf(os.geteuid() != 0, "needs root to act as other users")
class OthersFiles(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        os.chmod(work.name, 0o755)
        self.work = work.name + "/"
        self.nobody = pwd.getpwnam("nobody")
        # What the other user's record names as its agent: a socket of theirs.
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(self.listener.close)
        self.listener.bind((DEVICE, 0))
        self.listener.setblocking(False)

    def folder(self, name, owner, mode):
        """A settings folder of `owner` with the group of nobody, and a
        record of the owner's in it."""
        folder = self.work + name + "/"
        os.mkdir(folder)
        os.chown(folder, owner, self.nobody.pw_gid)
        os.chmod(folder, mode)
        self.record(folder, DEVICE, owner, 0o660)
        return folder

    def record(self, folder, address, owner, mode):
        path = v2c_file(folder, address, port=self.listener.getsockname()[1], agent_ip=DEVICE)
        os.chown(path, owner, self.nobody.pw_gid)
        os.chmod(path, mode)
        return path

    def renamed_over(self, folder, owner):
        """The other user's own record, renamed over the device's file: one
        that its group may write where the user who runs is in that group."""
        own = self.record(folder, "own", owner, 0o664 if owner == MEMBER else 0o644)
        os.rename(own, folder + DEVICE + ".cfg")

    def linked_elsewhere(self, folder, owner):
        """A link of the other user's to a record in a folder of theirs."""
        theirs = self.work + "theirs/"
        os.mkdir(theirs)
        os.chown(theirs, owner, owner)
        self.record(theirs, DEVICE, owner, 0o666)
        os.unlink(folder + DEVICE + ".cfg")
        os.symlink(theirs + DEVICE + ".cfg", folder + DEVICE + ".cfg")
        os.lchown(folder + DEVICE + ".cfg", owner, self.nobody.pw_gid)

    def candidates(self):
        path = self.work + "candidates.ini"
        with open(path, "w") as out:
            out.write("[rotated]\nGetCommStr={}\n".format(NEW))
        os.chmod(path, 0o600)
        return path

    def sent_to_the_file_s_agent(self):
        try:
            return self.listener.recv(65536)
        except BlockingIOError:
            return b""

    def test_another_user_s_file_is_handed_no_secret(self):
        root, nobody = 0, self.nobody.pw_uid
        group_folder = 0o2770  # root's, its group may write: the other user's way in
        community = "--read-community=-"
        cases = [  # name, runs as nobody, folder owner, what the other user does, options, refusal
            ("root, a member's file renamed in", False, root, self.renamed_over, nobody, [community], OTHERS),
            ("root, the same with --dry-run", False, root, self.renamed_over, nobody,
             [community, "--dry-run"], OTHERS),
            ("root, the same with --verify", False, root, self.renamed_over, nobody,
             [community, "--verify"], OTHERS),
            ("root, the same with candidates", False, root, self.renamed_over, nobody,
             ["--candidates=" + self.candidates()], OTHERS),
            ("nobody, a third user's file renamed in", True, root, self.renamed_over, MEMBER, [community],
             OTHERS),
            ("nobody, a third user's link to a folder of theirs", True, root, self.linked_elsewhere, MEMBER,
             [community], OTHERS_LINK),
            # The folder owner's files are saved, and stay theirs.
            ("root, the folder owner's file", False, nobody, None, None, [community], None),
            ("nobody, the folder owner's file", True, root, None, None, [community], None),
        ]
        for n, (name, by_nobody, folder_owner, act, other, options, refusal) in enumerate(cases):
            with self.subTest(name):
                folder = self.folder("case{}".format(n), folder_owner, group_folder)
                if act:
                    act(folder, other)
                path = folder + DEVICE + ".cfg"
                before, owner = read_bytes(path), os.stat(path)
                result = subprocess.run(
                    (as_nobody() if by_nobody else []) + [PROGRAM, "--folder", folder, "--timeout", "0.5",
                                                           "--retries", "0", *options, DEVICE],
                    input=NEW + "\n", capture_output=True, text=True, timeout=60)
                after = os.stat(path)
                self.assertEqual((stat.S_IMODE(after.st_mode), after.st_uid),
                                 (stat.S_IMODE(owner.st_mode), owner.st_uid))
                if refusal:
                    self.assertEqual(result.stdout, "{}: not changed, {}: {}\n".format(DEVICE, path, refusal))
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(read_bytes(path), before)
                    self.assertEqual(self.sent_to_the_file_s_agent(), b"")
                else:
                    self.assertEqual((result.returncode, result.stdout),
                                     (0, DEVICE + ": changed GetCommStr (changed)\n"), result.stderr)
                    self.assertEqual(dict(read_record(path))["GetCommStr"], NEW)


if __name__ == "__main__":
    unittest.main()
