"""The built program in a Wayland session: a headless weston compositor of
its own, with XWayland for X11 clients. Unless the user chose a platform, the
dialog runs on X11 there, so that it can be found, brought forward and
centred like any X11 window."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

from x11_session import CAPTION, DIALOG_TITLE, PROGRAM, XSession, exit_code, wait_until

# XWayland's X11 sockets; the X server that normally makes the folder is not
# the one that runs here.
X11_SOCKETS = "/tmp/.X11-unix"


class WestonSession(XSession):
    """A headless weston with XWayland. self.env names both displays and a
    Wayland session, and leaves the platform to the program."""

    def __init__(self):
        if not shutil.which("weston"):
            raise AssertionError("needs weston")
        self._processes = []
        self._runtime = tempfile.TemporaryDirectory()
        os.chmod(self._runtime.name, 0o700)
        if not os.path.isdir(X11_SOCKETS):
            os.makedirs(X11_SOCKETS)
            os.chmod(X11_SOCKETS, 0o1777)
        log = os.path.join(self._runtime.name, "weston.log")
        env = dict(os.environ, XDG_RUNTIME_DIR=self._runtime.name, XDG_SESSION_TYPE="wayland", LC_ALL="C")
        for name in ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        self.env = env
        self.start(["weston", "--backend=headless-backend.so", "--shell=kiosk-shell.so", "--xwayland",
                    "--socket=wayland-test", "--idle-time=0", "--log=" + log],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def x_display():
            with open(log, errors="replace") as f:
                found = re.search(r"xserver listening on display (:\d+)", f.read())
            return found and found.group(1)

        self.display = wait_until(lambda: os.path.exists(log) and x_display(), "weston's X display")
        self.env["WAYLAND_DISPLAY"] = "wayland-test"
        self.env["DISPLAY"] = self.display

    def close(self):
        super().close()
        self._runtime.cleanup()


class WaylandSession(unittest.TestCase):
    def setUp(self):
        self.x = WestonSession()
        self.addCleanup(self.x.close)

    def test_dialog_runs_on_x11_where_a_second_start_finds_it(self):
        program = self.x.run_program()
        window = self.x.window_titled(DIALOG_TITLE)
        # The window's own title is not the one searched for; one titled
        # exactly so stops a second start.
        self.x.titled_window(CAPTION)
        self.x.window_titled(CAPTION)  # framed by XWayland's window manager
        second = self.x.run_program("/I10.0.0.1")
        self.assertEqual(exit_code(second), 0)
        self.assertNotIn(DIALOG_TITLE + "10.0.0.1", self.x.titles().values())
        self.x.close_box(window)
        self.assertEqual(exit_code(program), 0)

    def test_without_x_display_the_dialog_runs_on_wayland(self):
        self.x.env["WAYLAND_DEBUG"] = "client"  # the protocol messages, on stderr
        no_server = next(f":{n}" for n in range(4000, 5000) if not os.path.exists(f"{X11_SOCKETS}/X{n}"))
        for display in (None, no_server):  # none named; one named where no server runs
            with self.subTest(display=display), tempfile.TemporaryFile() as messages:
                self.x.env.pop("DISPLAY", None)
                if display:
                    self.x.env["DISPLAY"] = display
                program = self.x.start([PROGRAM], stdout=subprocess.DEVNULL, stderr=messages)

                def titled():
                    messages.seek(0)
                    return b'set_title("' + DIALOG_TITLE.encode() + b'")' in messages.read()

                wait_until(titled, "a Wayland window with the dialog's title")
                self.assertIsNone(program.poll())
                program.send_signal(signal.SIGTERM)
                program.wait(timeout=5)

if __name__ == "__main__":
    unittest.main()
