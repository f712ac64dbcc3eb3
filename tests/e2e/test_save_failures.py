"""OK on a settings file that cannot be written, or not made durable, on the
built program: the message box answers it, the window stays open, Esc then ends the program with
exit code 0, and nothing was created or changed."""

import os
import unittest

import power_cut_disk
from x11_session import SessionTest, exit_code


# A whole record as an earlier save left it.
RECORD = (b"[Program Information]\r\nAgentIP=10.0.0.1\r\nAgentPort=161\r\nVersion=1\r\n"
          b"SecurityName=\r\nAuthPassword=\r\nPrivPassword=\r\nAuthProtocol=0\r\nPrivProtocol=0\r\n"
          b"ContextEngineID=\r\nSecurityLevel=0\r\nContextName=\r\nGetCommStr=kept\r\n"
          b"SetCommStr=kept too\r\nUpdateDate=5/2/03\r\nUpdateTime=3:04:05 pm\r\nSecurityModel=3\r\n")


class SaveFailures(SessionTest):
    def ok_is_answered_and_escape_ends(self, folder):
        program = self.x.run_program("/I10.0.0.1", "/Wwriter", "/S" + folder)
        window = self.dialog_of(program)
        self.ok_is_answered_with_a_message(program, window)
        self.press_and_release("Escape")
        self.assertEqual(exit_code(program), 0)

    def test_missing_folder_is_reported_and_nothing_is_created(self):
        self.ok_is_answered_and_escape_ends(self.folder + "missing/")
        self.assertEqual(os.listdir(self.folder), [])

    def test_read_only_file_is_reported_and_stays_as_it_was(self):
        path = self.folder + "10.0.0.1.cfg"
        content = RECORD
        with open(path, "wb") as f:
            f.write(content)
        os.chmod(path, 0o444)
        before = os.stat(path)
        self.ok_is_answered_and_escape_ends(self.folder)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), content)
        after = os.stat(path)
        self.assertEqual((after.st_ino, after.st_mtime_ns, after.st_mode),
                         (before.st_ino, before.st_mtime_ns, before.st_mode))
        self.assertEqual(os.listdir(self.folder), ["10.0.0.1.cfg"])

    def test_a_folder_that_cannot_be_made_durable_fails_the_save(self):
        """On a file system that fails the flush of a folder, the new file's
        name never becomes durable: OK says the save failed instead of
        closing the window, and after a power cut the file holds the record
        as it was."""
        reason = power_cut_disk.why_not_here()
        if reason:
            self.skipTest(reason)
        backing = self.folder + "backing/"
        os.mkdir(backing)
        with open(backing + "10.0.0.1.cfg", "wb") as f:
            f.write(RECORD)
        with power_cut_disk.PowerCutDisk(backing, self.folder + "disk",
                                         fail_folder_flush=True) as disk:
            self.ok_is_answered_and_escape_ends(disk.point + "/")
            disk.cut()
        with open(backing + "10.0.0.1.cfg", "rb") as f:
            self.assertEqual(f.read(), RECORD)

    def test_root_save_through_a_link_that_a_user_swapped_in_is_refused(self):
        """Root opens the dialog on a folder that nobody made in a shared
        folder; before OK, nobody swaps the settings file for a link of
        theirs to a file that only root may write. OK reports the failure and
        no file is made at the link's target."""
        if os.geteuid() != 0:
            self.skipTest("needs root to act for another user")
        nobody = 65534
        os.chmod(self.folder, 0o755)
        shared = self.folder + "shared/"
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        mine = shared + "mine/"
        os.mkdir(mine)
        os.chown(mine, nobody, nobody)
        root_only = self.folder + "root-only/"
        os.mkdir(root_only, 0o700)
        path = mine + "10.0.0.1.cfg"
        with open(path, "wb") as f:
            f.write(RECORD)
        os.chown(path, nobody, nobody)

        program = self.x.run_program("/I10.0.0.1", "/Wwriter", "/S" + mine)
        window = self.dialog_of(program)
        os.remove(path)
        os.symlink(root_only + "10.0.0.1.cfg", path)
        os.lchown(path, nobody, nobody)
        self.ok_is_answered_with_a_message(program, window)
        self.press_and_release("Escape")
        self.assertEqual(exit_code(program), 0)
        self.assertEqual(os.listdir(root_only), [])
        self.assertTrue(os.path.islink(path))


if __name__ == "__main__":
    unittest.main()
