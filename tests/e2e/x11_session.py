"""A private X server for one test, and the few X11 actions the tests use.

Each XSession starts its own Xvfb on a display number that the server picks
itself (-displayfd), optionally with openbox, and ends both when the test ends.
Windows are found by polling, which is many times quicker than
`xdotool search --sync`.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

PROGRAM = os.environ.get("SNMPCFG_PROGRAM", "")
PROBE = os.environ.get("X11_PROBE", "")
# The dialog's caption ends with the address that the settings file names, if
# any; its message boxes carry the program's name.
CAPTION = "Device SNMP Configuration"
DIALOG_TITLE = CAPTION + " : "
MESSAGE_TITLE = "Snmpcfg"
POLL_SECONDS = 0.03
# A guard against a hang, not a speed target: sanitizer builds start slowly.
WAIT_SECONDS = 30.0


def wait_until(predicate, what, timeout=WAIT_SECONDS):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(POLL_SECONDS)


class XSession:
    def __init__(self, window_manager=False):
        require_tools()
        self._processes = []
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-dpi", "96", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self._processes.append(xvfb)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", LC_ALL="C")
        self.env.pop("WAYLAND_DISPLAY", None)
        if window_manager:
            self.start_window_manager()

    def start_window_manager(self):
        """Starts openbox. Windows mapped while it starts up may be left
        unmanaged; windows that exist before it starts are taken over. Returns its process."""
        openbox = self.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.probe_status("wm") == 0, "openbox")
        return openbox

    def close(self):
        for process in reversed(self._processes):
            stop(process)
        self._processes.clear()

    def stop_server(self):
        """Ends the X server alone, as when the display goes away under the
        programs that use it."""
        server = self._processes[0]
        server.send_signal(signal.SIGTERM)
        server.wait(timeout=5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, env=self.env, **kwargs)
        self._processes.append(process)
        return process

    # --- the probe -----------------------------------------------------------

    def probe(self, *arguments):
        return subprocess.run([PROBE, *arguments], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def probe_status(self, *arguments):
        return subprocess.run([PROBE, *arguments], env=self.env, capture_output=True).returncode

    def titled_window(self, title):
        """Maps a window with exactly this title; it lives until the session ends."""
        holder = self.start([PROBE, "window", title], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        return int(holder.stdout.readline())

    def titles(self):
        result = {}
        for line in self.probe("titles").splitlines():
            window, _, title = line.partition("\t")
            result[int(window)] = title
        return result

    def window_titled(self, title):
        return wait_until(lambda: next((w for w, t in self.titles().items() if t == title), None),
                          "a window titled " + repr(title))

    def stack(self):
        return [int(w) for w in self.probe("stack").split()]

    def clients(self):
        return [int(w) for w in self.probe("clients").split()]

    def focus(self):
        return int(self.probe("focus"))

    def active(self):
        return int(self.probe("active"))

    def outer_geometry(self, window):
        """x, y, width and height of the window with its frame, if it has one."""
        return tuple(int(v) for v in self.probe("outer", str(window)).split())

    def close_box(self, window):
        self.probe("close", str(window))

    def watch_creations(self):
        watcher = self.start([PROBE, "watch"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert watcher.stdout.readline().strip() == "ready"
        return watcher

    @staticmethod
    def created(watcher):
        watcher.stdin.close()
        lines = watcher.stdout.read().splitlines()
        watcher.wait(timeout=5)
        return lines

    # --- xdotool -------------------------------------------------------------

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True, capture_output=True)

    def wait_viewable(self, window):
        """A window has its title before it is mapped; keys and focus need it mapped."""
        wait_until(lambda: self.probe_status("viewable", str(window)) == 0, "the window to be mapped")

    def activate(self, window, settle_seconds=0.2):
        """Makes the window the active one through the window manager and
        waits until _NET_ACTIVE_WINDOW names it and keeps naming it for a
        moment. One reading straight after `windowactivate --sync` is not
        enough: a window manager that has just taken over windows reparents
        them into frames, and an unmap that comes with that, or a focus change
        of its own still in its queue, can leave no window active (0) after it
        carried out the request. The request is then made again."""
        self.wait_viewable(window)

        def stays_active():
            if self.active() != window:
                self.xdotool("windowactivate", str(window))
                return False
            held_until = time.monotonic() + settle_seconds
            while time.monotonic() < held_until:
                time.sleep(POLL_SECONDS)
                if self.active() != window:
                    return False
            return True

        wait_until(stays_active, f"window {window} to become and stay active")

    def focus_window(self, window):
        self.wait_viewable(window)
        self.xdotool("windowfocus", "--sync", str(window))

    def keys(self, *keys):
        self.xdotool("key", "--clearmodifiers", "--delay", "20", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "10", text)

    # --- the program ---------------------------------------------------------

    def run_program(self, *arguments, runner=()):
        """Starts the program; `runner` is a command that executes it in its
        own process (prlimit, setpriv), so that the process is the program's."""
        return self.start([*runner, PROGRAM, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def stop(process):
    """Ends a process that a test started, by its id, and closes its pipes."""
    if process.poll() is None:
        if process.stdin:
            process.stdin.close()
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    for stream in (process.stdin, process.stdout, process.stderr):
        if stream:
            stream.close()


def exit_code(process, timeout=WAIT_SECONDS):
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        raise AssertionError("the program did not end")
    return process.returncode


def have_tools():
    return all(shutil.which(tool) for tool in ("Xvfb", "xdotool", "openbox")) and PROGRAM and PROBE


def require_tools():
    # A missing tool is a broken set-up, not a reason to pass quietly.
    if not have_tools():
        raise AssertionError("needs Xvfb, xdotool, openbox, SNMPCFG_PROGRAM and X11_PROBE")


class SessionTest(unittest.TestCase):
    """A test with its own X server (self.x) and settings folder (self.folder,
    ending in "/")."""

    def setUp(self):
        self.x = XSession()
        self.addCleanup(self.x.close)
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name + "/"

    def open_dialog(self, title, *arguments, runner=()):
        program = self.x.run_program(*arguments, runner=runner)
        window = self.x.window_titled(title)
        self.x.focus_window(window)
        return program, window

    def press_and_release(self, key):
        # Released at once, or the key's repeat reaches the window that comes next.
        self.x.keys(key)
        self.x.xdotool("keyup", key)

    def dialog_of(self, program):
        """The dialog's window, once the program shows it, focused."""
        def find():
            return next((w for w, t in self.x.titles().items() if t.startswith(DIALOG_TITLE)), None)
        window = wait_until(find, "the dialog")
        self.assertIsNone(program.poll())
        self.x.focus_window(window)
        return window

    def ok_is_answered_with_a_message(self, program, window, while_shown=None, close_with="Return"):
        """Presses OK and expects the message box with the program still
        running; calls `while_shown` while the box is up, then closes it with
        the key `close_with` and gives the focus back to the dialog."""
        self.press_and_release("Return")
        message = self.x.window_titled(MESSAGE_TITLE)
        self.assertIsNone(program.poll(), "the window closed, or the program ended, as after a save")
        if while_shown:
            while_shown()
        self.x.focus_window(message)
        self.press_and_release(close_with)
        wait_until(lambda: MESSAGE_TITLE not in self.x.titles().values(), "the message box to close")
        self.assertIn(window, self.x.titles())
        self.assertIsNone(program.poll())
        self.x.focus_window(window)
