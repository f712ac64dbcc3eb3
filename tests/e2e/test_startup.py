"""The built program under a private X server: its title, its ways out and
its refusal to start beside a window with the dialog's title."""

import unittest

from x11_session import CAPTION, DIALOG_TITLE, SessionTest, exit_code, wait_until


STORED = (b"; kept as it is\r\n"
          b"[Program Information]\r\n"
          b"AgentIP=10.0.0.1\r\nAgentPort=1161\r\nVersion=1\r\nSecurityName=\r\n"
          b"AuthPassword=\r\nPrivPassword=\r\nAuthProtocol=0\r\nPrivProtocol=0\r\n"
          b"ContextEngineID=\r\nSecurityLevel=0\r\nContextName=\r\nGetCommStr=public\r\n"
          b"SetCommStr=private\r\nUpdateDate=5/2/03\r\nUpdateTime=3:04:05 pm\r\nSecurityModel=3\r\n"
          b"\r\n[Other]\r\nKey = value\r\n")


class ProgramTest(SessionTest):
    def setUp(self):
        super().setUp()
        self.settings_file = self.folder + "10.0.0.1.cfg"
        with open(self.settings_file, "wb") as f:
            f.write(STORED)

    def settings_bytes(self):
        with open(self.settings_file, "rb") as f:
            return f.read()

    def open_dialog(self, *arguments):
        program = self.x.run_program(*arguments)
        window = self.x.window_titled(DIALOG_TITLE + "10.0.0.1")
        return program, window


class WaysOut(ProgramTest):
    def test_escape_closes_without_writing(self):
        program, window = self.open_dialog("/I10.0.0.1", "/S" + self.folder)
        self.x.focus_window(window)
        self.x.keys("Escape")
        self.x.xdotool("keyup", "Escape")
        self.assertEqual(exit_code(program), 0)
        self.assertEqual(self.settings_bytes(), STORED)

    def test_close_box_closes_without_writing(self):
        program, window = self.open_dialog("/S" + self.folder, "/I10.0.0.1")
        self.x.close_box(window)
        self.assertEqual(exit_code(program), 0)
        self.assertEqual(self.settings_bytes(), STORED)

    def test_own_dialog_does_not_stop_a_second_start(self):
        first, _ = self.open_dialog("/I10.0.0.1", "/S" + self.folder)
        # No file for this address: the caption's address comes from the file.
        second = self.x.run_program("/I10.0.0.2", "/S" + self.folder)
        second_window = self.x.window_titled(DIALOG_TITLE)
        self.x.close_box(second_window)
        self.assertEqual(exit_code(second), 0)
        self.assertIsNone(first.poll())
        self.x.close_box(self.x.window_titled(DIALOG_TITLE + "10.0.0.1"))
        self.assertEqual(exit_code(first), 0)


class RefusalBase(ProgramTest):
    """A window titled exactly like the dialog's caption, with no address after
    it, stops a start."""

    def assert_refused(self, program, watcher):
        self.assertEqual(exit_code(program), 0)
        self.assertEqual(program.stdout.read() + program.stderr.read(), b"")
        self.assertEqual(self.x.created(watcher), [], "the program made a window")
        self.assertEqual(self.settings_bytes(), STORED)


class Refusal(RefusalBase):
    def test_without_window_manager_raises_and_focuses(self):
        titled = self.x.titled_window(CAPTION)
        other = self.x.titled_window("Other")
        self.x.focus_window(other)
        self.assertEqual(self.x.stack()[-1], other)
        watcher = self.x.watch_creations()

        program = self.x.run_program("/I10.0.0.1", "/S" + self.folder)

        self.assert_refused(program, watcher)
        self.assertEqual(self.x.stack()[-1], titled)
        self.assertEqual(self.x.focus(), titled)


class RefusalUnderOpenbox(RefusalBase):
    def test_with_window_manager_activates(self):
        titled = self.x.titled_window(CAPTION)
        other = self.x.titled_window("Other")
        self.x.start_window_manager()
        wait_until(lambda: {titled, other} <= set(self.x.clients()), "openbox to manage both windows")
        self.x.activate(other)
        self.assertEqual(self.x.active(), other)
        watcher = self.x.watch_creations()

        program = self.x.run_program("/I10.0.0.1", "/S" + self.folder)

        self.assert_refused(program, watcher)
        # The window manager carries out the request in its own time.
        wait_until(lambda: self.x.active() == titled, "the titled window to become active")


if __name__ == "__main__":
    unittest.main()
