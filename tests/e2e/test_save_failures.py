"""OK on a settings file that cannot be written, on the built program: the
message box answers it, the window stays open, Esc then ends the program with
exit code 0, and nothing was created or changed."""

import os
import unittest

from x11_session import SessionTest, exit_code, wait_until

# The caption ends with the address that the settings file names, if any.
DIALOG_TITLE = "Device SNMP Configuration : "
MESSAGE_TITLE = "Snmpcfg"


class SaveFailures(SessionTest):
    def press(self, key):
        self.x.keys(key)
        self.x.xdotool("keyup", key)  # or its repeat reaches the next window

    def ok_is_answered_and_escape_ends(self, folder):
        program = self.x.run_program("/I10.0.0.1", "/Wwriter", "/S" + folder)
        window = wait_until(lambda: next((w for w, t in self.x.titles().items() if t.startswith(DIALOG_TITLE)),
                                         None), "the dialog")
        self.x.focus_window(window)
        self.press("Return")                                    # OK
        message = self.x.window_titled(MESSAGE_TITLE)
        self.assertIsNone(program.poll(), "the window closed as after a save")
        self.x.focus_window(message)
        self.press("Return")                                    # closes the message box
        wait_until(lambda: MESSAGE_TITLE not in self.x.titles().values(), "the message box to close")
        self.assertIn(window, self.x.titles())
        self.assertIsNone(program.poll())
        self.x.focus_window(window)
        self.press("Escape")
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
