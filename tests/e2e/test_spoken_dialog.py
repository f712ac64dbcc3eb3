"""What a blind user hears: the built program under Xvfb, driven with
xdotool, with Orca running as the user's screen reader. Each step is keys and
the phrases that Orca must speak for them, in order; some steps also name
phrases that must not be spoken. One X server and one Orca serve the whole
module; openbox runs for one of the classes."""

import os
import subprocess
import tempfile
import time
import unittest

from screen_reader import ScreenReader
from x11_session import DIALOG_TITLE, MESSAGE_TITLE, XSession, exit_code, stop, wait_until

PASSWORD = "Zq7secret"
STORED_V3 = ("[Program Information]\n"
             "AgentIP=10.0.0.1\nAgentPort=161\nVersion=3\nSecurityName=operator\n"
             f"AuthPassword={PASSWORD}\nPrivPassword=\nAuthProtocol=1\nPrivProtocol=0\n"
             "ContextEngineID=80001f8880\nSecurityLevel=1\nContextName=ctx01\nGetCommStr=public\n"
             "SetCommStr=private\nUpdateDate=5/2/03\nUpdateTime=3:04:05 pm\nSecurityModel=3\n").encode()
TITLE = DIALOG_TITLE + "10.0.0.1"
# Orca's commands: Insert is its modifier; the keypad keys review the screen.
STATUS_BAR = ("Insert+KP_Enter", "Insert+KP_Enter")  # twice: read the status bar
# Orca takes its commands from the application's key events: Qt's bridge
# holds each key until Orca says whether it used it, and hands the key on to
# the window when no answer comes within 100 ms. A key press has Orca stop
# what it is speaking first, which on a loaded machine can take longer; so a
# KP_Enter that comes right behind Insert reaches the dialog, which leaves it
# to Orca since Insert was held (StatusBarChordUnderLoad). The test holds
# Insert down until Orca has taken it, as a person's hand does, and presses
# KP_Enter then, each press within Orca's double-press time (half a second)
# of the last.
ORCA_ANSWERS = 0.2  # seconds to wait for Orca to take a key before going on
CHORD_REACHED_DIALOG = ("the program ended: Orca did not answer for its status-bar chord in time, "
                        "and KP_Enter, pressed with Insert held, went on to the dialog and pressed OK")
REVIEW_LINE = ("KP_Up",)                             # flat review: the current line
REVIEW_LINE_ABOVE = ("KP_Home",)                     # flat review: the line above
WHEEL_UP, WHEEL_DOWN = "4", "5"
# The version group spoken as a panel around its choices besides their label.
VERSION_PANEL = "SNMP Protocol Version panel"
# Where the pointer rests over the Auth Protocol list, in the window.
AUTH_PROTOCOL_MIDDLE = ("185", "194")

# The focus starts in the security name of a stored SNMPv3 device.
# (keys, phrases in the order Orca speaks them, phrases it must not speak)
DIALOG_STEPS = [
    (("Tab",), ["Auth Password", "password text"], []),
    (("Tab",), ["Auth Protocol", "combo box", "HMACMD5"], []),
    (("Down",), ["HMAC_SHA"], []),
    (("Up",), ["HMACMD5"], []),
    (("End",), ["HMAC_SHA"], []),
    (("wheel", WHEEL_UP), ["HMACMD5"], []),
    (("wheel", WHEEL_DOWN), ["HMAC_SHA"], []),
    # NONE sets the privacy protocol to NONE and the level to NoAuthNoPriv,
    # which the person did not move to.
    (("Home",), ["NONE"], ["NoAuthNoPriv", "Priv Protocol"]),
    (REVIEW_LINE, ["Auth Protocol", "NONE", "Priv Protocol", "NONE"], []),
    (REVIEW_LINE_ABOVE, ["Security Name", "operator", "Security Level", "NoAuthNoPriv"], []),
    # A box's whole text is spoken as the focus comes in, to its last character.
    (("Tab",), ["Context Engine ID", "text", "80001f8880 selected"], ["80001f888 selected"]),
    (("Tab",), ["Context Name", "text", "ctx01 selected"], ["ctx0 selected"]),
    # The group's title once, then the choice and its state; the title is said
    # as the choice's label whether the focus comes from outside or not.
    (("alt+2",), ["SNMP Protocol Version", "SNMPv2c", "selected radio button"], [VERSION_PANEL]),
    (("alt+1",), ["SNMP Protocol Version", "SNMPv1", "selected radio button"], [VERSION_PANEL]),
    (("alt+3",), ["SNMP Protocol Version", "SNMPv3", "selected radio button"], [VERSION_PANEL]),
    # The port's text is selected as the focus comes in: "x" would replace it.
    (("shift+Tab",), ["Port", "text", "161 selected"], ["16 selected"]),
    (("x",), ["Character must be 0 to 9"], []),
    (("End", "9"), ["Number is 1 ~255"], []),
    (("9",), ["Number is 1 ~255"], []),
    (STATUS_BAR, ["statusbar", "Number is 1 ~255"], []),
]


def setUpModule():
    global X, READER
    X = XSession()
    try:
        READER = ScreenReader(X)
    except BaseException:
        X.close()
        raise
    X.env = READER.env


def tearDownModule():
    READER.close()
    X.close()


class SpokenSession(unittest.TestCase):
    """Starts the program in the module's session and plays steps to Orca."""

    window_manager = None

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name + "/"

    def start(self, title, *arguments):
        """Starts the program and gives its window, whose title begins with
        `title`, the focus; returns the program, the window and where the
        phrases since the start begin."""
        mark = READER.mark()
        program = X.run_program(*arguments)
        self.addCleanup(stop, program)
        window = wait_until(lambda: next((w for w, t in X.titles().items() if t.startswith(title)), None),
                            "a window titled " + title)
        if self.window_manager:
            X.activate(window)
        else:
            X.focus_window(window)
        return program, window, mark

    def play(self, program, window, steps):
        for keys, expected, unexpected in steps:
            with self.subTest(keys=keys):
                mark = READER.mark()
                if keys[0] == "wheel":
                    X.xdotool("mousemove", "--window", str(window), *AUTH_PROTOCOL_MIDDLE)
                    X.xdotool("click", keys[1])
                elif keys == STATUS_BAR:
                    self.read_status_bar()
                else:
                    X.keys(*keys)
                try:
                    READER.wait_for(mark, expected)
                except AssertionError:
                    if keys != STATUS_BAR:
                        raise
                    self.assertIsNone(program.poll(), CHORD_REACHED_DIALOG)
                    # Orca takes the chord as pressed twice only when it sees the
                    # second press within its double-click time; on a loaded machine
                    # it can see two single presses (the title, twice). A user who
                    # hears the title presses twice again, and so does the test.
                    mark = READER.mark()
                    self.read_status_bar()
                    READER.wait_for(mark, expected)
                READER.settle()
                if keys == STATUS_BAR:
                    self.assertIsNone(program.poll(), CHORD_REACHED_DIALOG)
                spoken = READER.spoken_since(mark)
                for phrase in unexpected:
                    self.assertFalse(any(phrase in said for said in spoken), f"{phrase!r} in {spoken!r}")

    @staticmethod
    def read_status_bar():
        READER.wait_idle()
        for _ in range(2):
            for down, up in (("Insert", None), ("KP_Enter", "Insert")):
                pressed = time.monotonic()
                X.xdotool("keydown", down)
                if up is not None:
                    X.xdotool("keyup", down, up)
                try:
                    READER.wait_idle(quiet=0.05, timeout=ORCA_ANSWERS, since=pressed)
                except AssertionError:
                    pass  # goes on all the same, as a person would

    def close_with_escape(self, program):
        X.keys("Escape")
        X.xdotool("keyup", "Escape")
        self.assertEqual(exit_code(program), 0)


class Dialog(SpokenSession):
    def test_every_step_is_spoken(self):
        with open(self.folder + "10.0.0.1.cfg", "wb") as f:
            f.write(STORED_V3)
        start = READER.mark()
        program, window, mark = self.start(TITLE, "/I10.0.0.1", "/S" + self.folder)
        READER.wait_for(mark, [TITLE, "Security Name", "combo box", "operator"])
        self.play(program, window, DIALOG_STEPS)
        self.close_with_escape(program)
        # The password box says what it is, never what it holds.
        self.assertFalse([said for said in READER.spoken_since(start) if PASSWORD in said])


class DialogUnderOpenbox(Dialog):
    window_manager = True

    @classmethod
    def setUpClass(cls):
        cls.openbox = X.start_window_manager()

    @classmethod
    def tearDownClass(cls):
        stop(cls.openbox)


class MessageBoxes(SpokenSession):
    def test_message_and_focused_button_are_spoken_when_the_box_appears(self):
        missing = self.folder + "missing/"
        cases = [
            (["/I10.0.0.1", "/S" + missing],
             ["Setup Failure!", missing + "10.0.0.1.cfg: No such file or directory", "OK", "push button"]),
            (["/I224.1.1.1", "/S" + self.folder], ["Warning : IP Address is invalid!", "OK", "push button"]),
        ]
        for arguments, expected in cases:
            with self.subTest(arguments=arguments):
                program, window, mark = self.start(DIALOG_TITLE, *arguments)
                READER.wait_for(mark, [DIALOG_TITLE])
                mark = READER.mark()
                X.keys("Return")
                X.xdotool("keyup", "Return")
                READER.wait_for(mark, expected)
                X.keys("Escape")                       # closes the message box
                X.xdotool("keyup", "Escape")
                wait_until(lambda: MESSAGE_TITLE not in X.titles().values(), "the message box to close")
                X.focus_window(window)
                self.close_with_escape(program)
        self.assertEqual(os.listdir(self.folder), [])


class StatusBarChordUnderLoad(SpokenSession):
    """Orca's status-bar chord on a machine whose cores are all busy: Orca
    answers for a key later than Qt's bridge waits, and the bridge hands the
    key on to the dialog, KP_Enter too. The dialog must leave it to Orca."""

    CHORDS = 10
    # Runnable processes per core: enough that Orca, which runs beside them,
    # is late for most keys.
    LOAD_PER_CORE = 2

    def start_load(self):
        for _ in range(self.LOAD_PER_CORE * len(os.sched_getaffinity(0))):
            busy = subprocess.Popen(["sh", "-c", "while :; do :; done"])
            self.addCleanup(stop, busy)

    def test_chord_never_presses_ok(self):
        program, _, mark = self.start(DIALOG_TITLE, "/I10.0.0.1", "/S" + self.folder)
        READER.wait_for(mark, [DIALOG_TITLE, "Read Community String"], timeout=60)
        self.start_load()
        answered = []
        for _ in range(self.CHORDS):
            chord = READER.mark()
            X.xdotool("keydown", "Insert")
            X.xdotool("keydown", "KP_Enter")
            X.xdotool("keyup", "KP_Enter", "Insert")
            # Pressed once the chord reads the title; a second press within
            # Orca's double-press time reads the status bar.
            wait_until(lambda: program.poll() is not None or any(
                DIALOG_TITLE in said or "statusbar" in said for said in READER.spoken_since(chord)),
                "Orca's answer to its status-bar chord", timeout=60)
            answered.append(READER.spoken_since(chord))
            if program.poll() is not None:
                break
        self.assertIsNone(program.poll(), CHORD_REACHED_DIALOG + f"; Orca spoke {answered!r}")
        self.close_with_escape(program)
        self.assertEqual(os.listdir(self.folder), [], "a chord pressed OK")


if __name__ == "__main__":
    unittest.main()
