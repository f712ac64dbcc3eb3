"""The dialog of the built program in a session of its own, and the few steps
that the tests of failed saves and of the running process share."""

from x11_session import SessionTest, wait_until

# The caption ends with the address that the settings file names, if any.
DIALOG_TITLE = "Device SNMP Configuration : "
MESSAGE_TITLE = "Snmpcfg"


class DialogSession(SessionTest):
    def press(self, key):
        self.x.keys(key)
        self.x.xdotool("keyup", key)  # or its repeat reaches the next window

    def dialog_of(self, program):
        """The dialog's window, once the program shows it, focused."""
        def find():
            return next((w for w, t in self.x.titles().items() if t.startswith(DIALOG_TITLE)), None)
        window = wait_until(find, "the dialog")
        self.assertIsNone(program.poll())
        self.x.focus_window(window)
        return window

    def ok_is_answered_with_a_message(self, program, window):
        """Presses OK, expects the message box with the program still running,
        closes it and gives the focus back to the dialog."""
        self.press("Return")
        message = self.x.window_titled(MESSAGE_TITLE)
        self.assertIsNone(program.poll(), "the window closed, or the program ended, as after a save")
        self.x.focus_window(message)
        self.press("Return")
        wait_until(lambda: MESSAGE_TITLE not in self.x.titles().values(), "the message box to close")
        self.assertIn(window, self.x.titles())
        self.assertIsNone(program.poll())
        self.x.focus_window(window)
