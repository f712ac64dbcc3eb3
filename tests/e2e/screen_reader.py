"""A real screen reader for the tests: Debian's Orca, headless.

One ScreenReader holds a private D-Bus session with the accessibility bus on
it, speech-dispatcher with its espeak-ng module writing to libao's null
driver (so no audio device is needed), and Orca, all started here and ended
by their process ids, with HOME and the XDG folders inside a temporary
folder. Orca writes every phrase it would speak as a "SPEECH OUTPUT:" line of
its debug log; the log goes to a pseudo-terminal, so that Orca writes it line
by line, and a thread keeps the phrases as they come.
"""

import os
import pty
import re
import subprocess
import tempfile
import threading
import time

from x11_session import stop, wait_until

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*[\[{]")
# What Orca says once it has loaded its settings and listens.
READY = "Screen reader on."
# Where to keep Orca's whole debug log, when a failure needs explaining.
KEEP_LOG = os.environ.get("ORCA_DEBUG_LOG")
SPEECH_SETTINGS = ('AudioOutputMethod "libao"\n'
                   'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                   'DefaultModule espeak-ng\n')


class ScreenReader:
    def __init__(self, x_session):
        self._folder = tempfile.TemporaryDirectory()
        self._processes = []
        self._log = None
        self.phrases = []
        self._last_output = time.monotonic()
        try:
            self.env = self._private_environment(x_session.env)
            self._start_buses()
            self._start_speech()
            self._start_orca()
        except BaseException:
            self.close()
            raise

    def close(self):
        for process in reversed(self._processes):
            stop(process)
        self._processes.clear()
        if self._log is not None:
            os.close(self._log)  # the reader sees the end of the log
            self._log = None
        self._folder.cleanup()

    def _start(self, command, **kwargs):
        process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, **kwargs)
        self._processes.append(process)
        return process

    def _private_environment(self, base):
        env = dict(base)
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            env[name] = os.path.join(self._folder.name, name.lower())
            os.mkdir(env[name], 0o700)
        # No settings daemon: each process keeps its settings in memory.
        env["GSETTINGS_BACKEND"] = "memory"
        # Qt's bridge must come up because a screen reader runs, as for a user.
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        with open(os.path.join(env["HOME"], ".libao"), "w") as f:
            f.write("default_driver=null\n")
        return env

    def _start_buses(self):
        session = self._start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = session.stdout.readline().strip()
        self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], stdout=subprocess.DEVNULL)

    def _start_speech(self):
        settings = os.path.join(self._folder.name, "speech")
        os.makedirs(os.path.join(settings, "modules"))
        with open(os.path.join(settings, "speechd.conf"), "w") as f:
            f.write(SPEECH_SETTINGS)
        open(os.path.join(settings, "modules", "espeak-ng.conf"), "w").close()
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speechd.sock")
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        # In the foreground (not a daemon), so that the id is the server's own.
        self._start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", settings,
                     "--socket-path", socket, "--log-dir", settings,
                     "--pid-file", os.path.join(settings, "pid")], stdout=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(socket), "speech-dispatcher's socket")

    def _start_orca(self):
        # The terminal's other end stays open here until Orca has ended: with
        # no writer left the terminal would go, before Orca opens it.
        terminal, self._log = pty.openpty()
        self._reader = threading.Thread(target=self._read_log, args=(terminal,), daemon=True)
        self._reader.start()
        orca = self._start(["orca", "--debug-file", os.ttyname(self._log)], stdout=subprocess.DEVNULL)

        def started():
            if orca.poll() is not None:
                # Orca will not run beside another Orca of the same user.
                raise AssertionError(f"Orca ended with {orca.returncode}; another Orca of this user running? "
                                     + subprocess.run(["pgrep", "-a", "-x", "orca"], capture_output=True,
                                                      text=True).stdout)
            return READY in self.phrases
        wait_until(started, "Orca to start", timeout=90)

    def _read_log(self, terminal):
        pending = b""
        kept = open(KEEP_LOG, "ab") if KEEP_LOG else None
        while True:
            try:
                chunk = os.read(terminal, 1 << 16)
            except OSError:  # Orca closed the terminal's last writer
                break
            if not chunk:
                break
            self._last_output = time.monotonic()
            if kept:
                kept.write(chunk)
            *lines, pending = (pending + chunk).split(b"\n")
            for line in lines:
                spoken = SPOKEN.search(line.decode("utf-8", "replace"))
                if spoken:
                    self.phrases.append(spoken.group(1))
        os.close(terminal)
        if kept:
            kept.close()

    def mark(self):
        """Where the phrases spoken from now on begin."""
        return len(self.phrases)

    def spoken_since(self, mark):
        return self.phrases[mark:]

    def wait_for(self, mark, expected, timeout=10.0):
        """Waits until the phrases since `mark` hold each of `expected` in
        this order, each inside one phrase; returns those phrases."""
        def heard():
            spoken = self.spoken_since(mark)
            at = 0
            for phrase in expected:
                at = next((i for i in range(at, len(spoken)) if phrase in spoken[i]), None)
                if at is None:
                    return None
            return spoken
        try:
            return wait_until(heard, f"Orca to speak {expected!r}", timeout)
        except AssertionError:
            raise AssertionError(f"Orca did not speak {expected!r}; it spoke {self.spoken_since(mark)!r}")

    def wait_idle(self, quiet=0.3, timeout=10.0, since=None):
        """Waits until Orca has written nothing for `quiet` seconds (after
        writing something since the time.monotonic() `since`, if given): it
        has handled what it was given and answers the next key at once."""
        def idle():
            last = self._last_output
            return (since is None or last > since) and time.monotonic() - last >= quiet
        wait_until(idle, "Orca to be idle", timeout)

    def settle(self, seconds=0.3):
        """Lets Orca finish with what it was given."""
        time.sleep(seconds)
