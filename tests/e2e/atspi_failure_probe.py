"""Runs inside its own D-Bus session (dbus-run-session), with a Python that
has pyatspi: starts the program on a settings folder that does not exist,
presses OK, and prints as JSON what the accessibility bus offers of the
message box that answers, then closes it and ends the program with Esc.
Its exit code is the program's."""

import json
import sys

import pyatspi

from dialog_session import DIALOG_TITLE, MESSAGE_TITLE
from x11_session import XSession, exit_code, wait_until


def alert_of(application):
    """The labels of the application's alert, once it has one."""
    for child in application:
        if child is not None and child.getRoleName() == "alert":
            return {"title": child.name,
                    "labels": [c.name for c in child if c is not None and c.getRoleName() == "label" and c.name]}
    return None


def main(folder):
    with XSession() as x:
        # Qt's bridge comes up only when asked, or when a screen reader runs.
        x.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        program = x.run_program("/I10.0.0.1", "/S" + folder)
        window = wait_until(lambda: next((w for w, t in x.titles().items() if t.startswith(DIALOG_TITLE)), None),
                            "the dialog")
        x.focus_window(window)
        x.keys("Return")
        x.xdotool("keyup", "Return")
        message = x.window_titled(MESSAGE_TITLE)

        def seen():
            for application in pyatspi.Registry.getDesktop(0):
                if application is not None and application.name == "snmpcfg":
                    return alert_of(application)
            return None
        print(json.dumps(wait_until(seen, "the message box on the accessibility bus")))
        x.focus_window(message)
        x.keys("Return")
        x.xdotool("keyup", "Return")
        wait_until(lambda: MESSAGE_TITLE not in x.titles().values(), "the message box to close")
        x.focus_window(window)
        x.keys("Escape")
        return exit_code(program)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
