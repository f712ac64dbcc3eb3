"""Whole runs of the built program: the keys a user presses, and the
settings file that comes out."""

import datetime
import os
import re
import unittest

from x11_session import DIALOG_TITLE, SessionTest, exit_code

KEYS = ["AgentIP", "AgentPort", "Version", "SecurityName", "AuthPassword", "PrivPassword",
        "AuthProtocol", "PrivProtocol", "ContextEngineID", "SecurityLevel", "ContextName",
        "GetCommStr", "SetCommStr", "UpdateDate", "UpdateTime", "SecurityModel"]
# The middle of the SNMPv3 choice in the window: the version group stands at
# 252, 7 in "General" (8, 7 in the scroll box at 1, 1), the choice at 156, 14
# in the group, 74 x 23.
SNMPV3_CHOICE = (1 + 8 + 252 + 156 + 37, 1 + 7 + 7 + 14 + 11)

STORED_V3 = (b"; device 10.0.0.1\r\n"
             b"[Before]\r\nx=1\r\n\r\n"
             b"[Program Information]\r\n"
             b"AgentIP=10.0.0.1\r\nAgentPort=1161\r\nVersion=3\r\nSecurityName=operator\r\n"
             b"AuthPassword=a\"uth 1\r\nPrivPassword=p=riv\r\nAuthProtocol=2\r\nPrivProtocol=1\r\n"
             b"ContextEngineID=8000\r\nSecurityLevel=2\r\nContextName=ctx\r\nGetCommStr=reader\r\n"
             b"SetCommStr=writer\r\nUpdateDate=5/2/03\r\nUpdateTime=3:04:05 pm\r\nSecurityModel=3\r\n"
             b"\r\n[After]\r\nKey = value ; kept\r\n")


def c_locale_date(day):
    return f"{day.month}/{day.day}/{day.year % 100:02d}"


def settings_section(path):
    """The keys of "Program Information" in file order, with their values."""
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8").splitlines()
    start = lines.index("[Program Information]")
    pairs = []
    for line in lines[start + 1:]:
        if line.startswith("["):
            break
        if "=" in line:
            key, _, value = line.partition("=")
            pairs.append((key, value))
    return pairs


class DialogCycle(SessionTest):
    def pick_in_list(self, steps_down):
        self.x.keys("alt+Down", *["Down"] * steps_down, "Return")

    def test_typical_run_writes_snmpv3_settings(self):
        first_day = datetime.date.today()
        program, window = self.open_dialog(DIALOG_TITLE, "/I10.1.2.3", "/Wwriter", "/S" + self.folder)

        # SNMPv3 is chosen with a mouse click, which selects and focuses it
        # at once. Alt+3 would select it only about 100 ms after the key, and
        # the keys typed after it could reach the dialog before that.
        x, y = SNMPV3_CHOICE
        self.x.xdotool("mousemove", "--window", str(window), str(x), str(y), "click", "1")  # SNMPv3, focused
        self.x.keys("Tab", "Tab", "Tab")     # OK, Cancel, then the security name
        self.x.type_text("admin")
        self.x.keys("Tab")                   # the authentication list
        self.pick_in_list(1)                 # HMACMD5
        self.x.keys("shift+Tab")             # the authentication password, enabled now
        self.x.type_text("auth-secret")
        self.x.keys("Tab", "Tab", "Tab")     # the list, the context engine ID, the privacy list
        self.pick_in_list(1)                 # CBC_DES
        self.x.keys("shift+Tab")             # the privacy password, enabled now
        self.x.type_text("priv-secret")
        self.press_and_release("Return")

        self.assertEqual(exit_code(program), 0)
        written = settings_section(self.folder + "10.1.2.3.cfg")
        self.assertEqual([key for key, _ in written], KEYS)
        values = dict(written)
        self.assertIn(values.pop("UpdateDate"), {c_locale_date(first_day), c_locale_date(datetime.date.today())})
        self.assertRegex(values.pop("UpdateTime"), r"^(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9] (am|pm)$")
        self.assertEqual(values, {
            "AgentIP": "10.1.2.3", "AgentPort": "161", "Version": "3", "SecurityName": "admin",
            "AuthPassword": "auth-secret", "PrivPassword": "priv-secret", "AuthProtocol": "1",
            "PrivProtocol": "1", "ContextEngineID": "", "SecurityLevel": "2", "ContextName": "",
            "GetCommStr": "public", "SetCommStr": "writer", "SecurityModel": "3"})

    def test_stored_file_is_shown_and_saved_back(self):
        path = self.folder + "10.0.0.1.cfg"
        with open(path, "wb") as f:
            f.write(STORED_V3)
        program, _ = self.open_dialog(DIALOG_TITLE + "10.0.0.1", "/I10.0.0.1", "/Wother", "/S" + self.folder)
        self.press_and_release("Return")
        self.assertEqual(exit_code(program), 0)

        with open(path, "rb") as f:
            saved = f.read()
        # Every value came back from the dialog as it was; only the stamps moved.
        stamps = re.compile(rb"UpdateDate=[^\r]*\r\nUpdateTime=[^\r]*\r\n")
        self.assertEqual(stamps.sub(b"", saved), stamps.sub(b"", STORED_V3))
        self.assertNotEqual(saved, STORED_V3)

    def test_refused_address_keeps_the_dialog_open(self):
        cases = [("224.1.1.1", "224.1.1.1.cfg"), ("10.0.0.1/x", "10.0.0.1")]
        for address, written_name in cases:
            with self.subTest(address=address):
                os.makedirs(self.folder + "10.0.0.1", exist_ok=True)
                program, window = self.open_dialog(DIALOG_TITLE, "/I" + address, "/S" + self.folder)
                self.ok_is_answered_with_a_message(program, window)
                self.press_and_release("Escape")
                self.assertEqual(exit_code(program), 0)
                self.assertEqual(sorted(os.listdir(self.folder)), ["10.0.0.1"])
                self.assertEqual(os.listdir(self.folder + "10.0.0.1"), [])

    def test_cancel_after_an_edit_leaves_the_file(self):
        path = self.folder + "10.0.0.1.cfg"
        with open(path, "wb") as f:
            f.write(STORED_V3.replace(b"Version=3", b"Version=1"))
        before = os.stat(path)
        program, _ = self.open_dialog(DIALOG_TITLE + "10.0.0.1", "/I10.0.0.1", "/S" + self.folder)
        self.x.type_text("changed")          # into the read community, which has the focus
        self.x.keys("shift+Tab")             # back round to Cancel
        self.press_and_release("Return")     # Enter clicks the focused Cancel
        self.assertEqual(exit_code(program), 0)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), STORED_V3.replace(b"Version=3", b"Version=1"))
        self.assertEqual(os.stat(path).st_mtime_ns, before.st_mtime_ns)


if __name__ == "__main__":
    unittest.main()
