"""OK on a settings file that cannot be written, on the built program: the
message box answers it, the window stays open, Esc then ends the program with
exit code 0, and nothing was created or changed."""

import os
import unittest

from x11_session import SessionTest, exit_code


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
        content = (b"[Program Information]\r\nAgentIP=10.0.0.1\r\nAgentPort=161\r\nVersion=1\r\n"
                   b"SecurityName=\r\nAuthPassword=\r\nPrivPassword=\r\nAuthProtocol=0\r\nPrivProtocol=0\r\n"
                   b"ContextEngineID=\r\nSecurityLevel=0\r\nContextName=\r\nGetCommStr=kept\r\n"
                   b"SetCommStr=kept too\r\nUpdateDate=5/2/03\r\nUpdateTime=3:04:05 pm\r\nSecurityModel=3\r\n")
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


if __name__ == "__main__":
    unittest.main()
