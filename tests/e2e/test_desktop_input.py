"""What a person meets at the keyboard and the mouse on a real X server: keys
and wheel sent by xdotool to the built program, with and without a window
manager, judged by the settings file that OK writes afterwards."""

import time
import unittest

from x11_session import DIALOG_TITLE, SessionTest, exit_code, wait_until

KEYS = ["AgentIP", "AgentPort", "Version", "SecurityName", "AuthPassword", "PrivPassword",
        "AuthProtocol", "PrivProtocol", "ContextEngineID", "SecurityLevel", "ContextName",
        "GetCommStr", "SetCommStr", "UpdateDate", "UpdateTime", "SecurityModel"]
STORED = {"AgentIP": b"10.0.0.1", "AgentPort": b"161", "Version": b"1", "SecurityName": b"operator",
          "AuthPassword": b"", "PrivPassword": b"", "AuthProtocol": b"0", "PrivProtocol": b"0",
          "ContextEngineID": b"", "SecurityLevel": b"0", "ContextName": b"", "GetCommStr": b"public",
          "SetCommStr": b"private", "UpdateDate": b"5/2/03", "UpdateTime": b"3:04:05 pm",
          "SecurityModel": b"3"}
# Middle of the authentication list in the window: the scroll box at 1, 1,
# "SNMP V3" at 8, 146 in it, the list at 104, 37 in the group, 145 x 21.
AUTH_LIST = (1 + 8 + 104 + 72, 1 + 146 + 37 + 10)
SCREEN = (1024, 768)
# A mnemonic clicks its choice about 100 ms after the key: Enter must come later.
MNEMONIC_CLICK_SECONDS = 0.3


def settings_bytes(**changes):
    values = dict(STORED, **changes)
    return b"[Program Information]\n" + b"".join(
        key.encode() + b"=" + values[key] + b"\n" for key in KEYS)


def saved_values(path):
    """The keys of the settings file with their values, as bytes."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    return {key.decode(): value for key, _, value in (line.partition(b"=") for line in lines[1:] if line)}


class DialogTest(SessionTest):
    """The dialog opened on a stored settings file, with the keyboard focus."""
    window_manager = False

    def setUp(self):
        super().setUp()
        if self.window_manager:
            self.x.start_window_manager()
        self.path = self.folder + "10.0.0.1.cfg"

    def open(self, **stored):
        with open(self.path, "wb") as f:
            f.write(settings_bytes(**stored))
        program = self.x.run_program("/I10.0.0.1", "/S" + self.folder)
        window = self.x.window_titled(DIALOG_TITLE + "10.0.0.1")
        self.take_focus(window)
        return program, window

    def take_focus(self, window):
        if self.window_manager:
            self.x.activate(window)
        else:
            self.x.focus_window(window)

    def ok(self, program):
        """Presses Enter and gives back what OK saved."""
        self.x.keys("Return")
        self.x.xdotool("keyup", "Return")
        self.assertEqual(exit_code(program), 0)
        return saved_values(self.path)

    def run_cases(self, cases, stored, key):
        """Each case: the keys pressed in the dialog opened on `stored`, and
        the value that OK then saves under `key`."""
        for keys, expected in cases:
            with self.subTest(keys=keys):
                program, _ = self.open(**stored)
                self.x.keys(*keys)
                if any(pressed.startswith("alt+") for pressed in keys):
                    time.sleep(MNEMONIC_CLICK_SECONDS)
                self.assertEqual(self.ok(program)[key], expected)


class InertMnemonics(DialogTest):
    def test_alt_with_a_letter_that_no_control_takes_changes_nothing(self):
        # SNMPv2c opens with the focus in the read community, its text selected;
        # SNMPv3 in the security name.
        self.run_cases([(["alt+r", "alt+w", "alt+x", "alt+o"], b"public")], {}, "GetCommStr")
        self.run_cases([(["alt+s", "alt+e", "alt+q"], b"operator")], {"Version": b"3"}, "SecurityName")
        # On a closed list an initial letter picks an item: not with Alt.
        self.run_cases([(["Tab", "alt+h", "alt+n", "alt+c"], b"0")], {"Version": b"3"}, "AuthProtocol")

    def test_version_mnemonics_keep_working(self):
        self.run_cases([(["alt+3"], b"3"), (["alt+1"], b"0"),
                        (["alt+m", "Right"], b"3")],  # onto the selected SNMPv2c, then the next
                       {}, "Version")


class InertMnemonicsUnderOpenbox(InertMnemonics):
    window_manager = True


class Editing(DialogTest):
    # SNMPv2c opens with the focus in the read community; two Tabs reach the
    # port (the SNMPv3 fields and the address box are disabled), its text selected.
    def test_caret_stands_where_the_refused_edit_began(self):
        # Delete after the refusal shows where the caret stands.
        self.run_cases([(["Tab", "Tab", "Home", "1", "Delete"], b"61"),
                        (["Tab", "Tab", "Home", "Right", "6", "Delete"], b"11"),
                        # the write community "1612" copied and pasted over the whole port
                        (["Tab", "ctrl+c", "Tab", "ctrl+v", "Delete"], b"61")],
                       {"SetCommStr": b"1612"}, "AgentPort")

    def test_undo_key_works_in_every_box(self):
        self.run_cases([(["x", "ctrl+z"], b"public")], {}, "GetCommStr")
        self.run_cases([(["x", "ctrl+z"], b"operator"), (["End", "x", "y", "ctrl+z"], b"operator")],
                       {"Version": b"3"}, "SecurityName")

    def test_bytes_that_are_not_utf8_survive_an_edit(self):
        self.run_cases([(["End", "s"], b"caf\xe9s")], {"GetCommStr": b"caf\xe9"}, "GetCommStr")
        self.run_cases([(["End", "s"], b"caf\xc3\xa9s")], {"GetCommStr": b"caf\xc3\xa9"}, "GetCommStr")
        self.run_cases([(["End", "x"], b"op\xe9r\xffx")],
                       {"Version": b"3", "SecurityName": b"op\xe9r\xff"}, "SecurityName")

    def test_the_longest_text_that_the_file_keeps_is_saved_whole(self):
        # Only the command line brings a text this long into the dialog: the
        # write community of a start without an address, which cannot save.
        # One byte is typed on, to the 4095 bytes that the file gives back.
        long_text = "w" * 4094
        source = self.x.run_program("/W" + long_text)
        source_window = self.x.window_titled(DIALOG_TITLE)
        self.take_focus(source_window)
        self.x.keys("Tab", "End", "x", "ctrl+a", "ctrl+c")  # the whole write community, typed on

        program, window = self.open(Version=b"1")
        self.x.keys("ctrl+v", "alt+3")                      # over the read community; SNMPv3
        time.sleep(MNEMONIC_CLICK_SECONDS)
        self.x.keys("Tab", "Tab", "Tab", "ctrl+v")          # OK, Cancel, the security name
        saved = self.ok(program)
        self.assertEqual(saved["GetCommStr"], long_text.encode() + b"x")
        self.assertEqual(saved["SecurityName"], long_text.encode() + b"x")
        self.x.close_box(source_window)
        self.assertEqual(exit_code(source), 0)


class Wheel(DialogTest):
    def test_wheel_picks_only_on_the_focused_list(self):
        # SNMPv3 opens with the focus in the security name; Tab reaches the
        # authentication list. A pick of HMACMD5 would raise the level too.
        for keys, protocol in [([], b"0"), (["Tab"], b"1")]:
            with self.subTest(keys=keys):
                program, window = self.open(Version=b"3")
                if keys:
                    self.x.keys(*keys)
                x, y = AUTH_LIST
                self.x.xdotool("mousemove", "--window", str(window), str(x), str(y), "click", "5")
                saved = self.ok(program)
                self.assertEqual((saved["AuthProtocol"], saved["SecurityLevel"]), (protocol, protocol))


class NoVersionSelected(DialogTest):
    def test_arrow_key_onto_a_choice_selects_it(self):
        # Alt+M puts the focus on the first choice, which is not selected.
        self.run_cases([(["alt+m", "Right"], b"1"), (["alt+m", "Down"], b"1"),
                        (["alt+m", "Right", "Right"], b"3"), (["alt+m"], b"-1")],
                       {"Version": b"-1"}, "Version")


class Centring(DialogTest):
    def test_window_is_centred_by_its_outer_size(self):
        _, window = self.open()

        def centred():
            x, y, width, height = self.x.outer_geometry(window)
            return (abs(x - (SCREEN[0] - width) // 2) <= 1 and abs(y - (SCREEN[1] - height) // 2) <= 1
                    and (width, height))

        width, height = wait_until(centred, "the window to stand in the middle of the screen", timeout=5)
        # Under a window manager the frame counts, else the window alone.
        self.assertEqual(width > 504 or height > 338, self.window_manager)


class DesktopUnderOpenbox(Wheel, NoVersionSelected, Centring):
    window_manager = True


class EnterKeys(DialogTest):
    # SNMPv2c opens with the focus in the read community; SNMPv3 in the
    # security name, from which Tab reaches the authentication list.
    def test_enter_and_keypad_enter_press_ok_or_cancel_or_pick_in_an_open_list(self):
        for enter in ("Return", "KP_Enter"):
            with self.subTest(enter=enter):
                cases = [
                    (["End", "1", enter], {}, "GetCommStr", b"public1"),             # OK
                    (["End", "1", "shift+Tab", enter], {}, "GetCommStr", b"public"),  # the focused Cancel
                    # The open list takes the key for its pick, and OK comes after.
                    (["Tab", "alt+Down", "Down", enter, "Return"], {"Version": b"3"}, "AuthProtocol", b"1"),
                ]
                for keys, stored, key, expected in cases:
                    program, _ = self.open(**stored)
                    self.x.keys(*keys)
                    self.x.xdotool("keyup", enter, "Return")
                    self.assertEqual(exit_code(program), 0)
                    self.assertEqual(saved_values(self.path)[key], expected, keys)

    def test_enter_pressed_with_a_screen_reader_modifier_held_is_the_readers(self):
        # A screen reader's command (Insert with keypad Enter asks where the
        # focus is; Caps Lock with Enter in the laptop layout) that reaches the
        # dialog does nothing there. Once the modifier is up, Enter is OK
        # again: the digit typed in between is saved with it.
        chords = [("Insert", "KP_Enter"), ("Insert", "Return"), ("KP_Insert", "KP_Enter"),
                  ("Caps_Lock", "Return")]
        for modifier, enter in chords:
            with self.subTest(modifier=modifier, enter=enter):
                program, _ = self.open()
                self.x.keys("End", "1")
                self.x.xdotool("keydown", modifier)
                self.x.xdotool("key", enter)   # no --clearmodifiers: that would lift Caps Lock
                self.x.xdotool("keyup", modifier)
                self.x.keys("2")
                self.assertEqual(self.ok(program)["GetCommStr"], b"public12")


class DisplayGoesAway(DialogTest):
    def test_exit_code_is_zero_when_the_x_server_ends(self):
        program, _ = self.open()
        self.x.stop_server()
        self.assertEqual(exit_code(program), 0)
        self.assertEqual(saved_values(self.path), STORED)


if __name__ == "__main__":
    unittest.main()
