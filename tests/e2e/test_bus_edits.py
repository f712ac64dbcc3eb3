"""Edits that assistive technology makes over the accessibility bus (AT-SPI
EditableText and the actions of a list's items), as a voice-control tool or
a screen reader makes them: each is taken or refused as the same text typed
into the box, or the same item picked, would be, and OK saves what the
dialog shows. The built program under Xvfb; the settings file
read back after OK."""

import unittest

from atspi_bus import BusSession, alert_of, close_module_bus, nodes, open_module_bus
from test_dialog_cycle import settings_section
from x11_session import DIALOG_TITLE, MESSAGE_TITLE, exit_code, wait_until

ADDRESS = "10.0.0.1"


def stored(version, security_name="operator"):
    return ("[Program Information]\n"
            f"AgentIP={ADDRESS}\nAgentPort=161\nVersion={version}\nSecurityName={security_name}\n"
            "AuthPassword=auth-old\nPrivPassword=priv-old\nAuthProtocol=1\nPrivProtocol=1\n"
            "ContextEngineID=8000\nSecurityLevel=2\nContextName=ctx\nGetCommStr=public\n"
            "SetCommStr=private\nUpdateDate=5/2/03\nUpdateTime=3:04:05 pm\nSecurityModel=3\n").encode()


# The port box over the bus: (text set, what the box shows then, the reason
# in the status bar).
PORT_STEPS = [
    ("99999", "161", "Number is 1 ~255"),
    ("x", "161", "Character must be 0 to 9"),
    ("200", "200", ""),
]
# (caption of the box, how the text is given: the whole text, or inserted at
# an offset, the key saved, its value).
SET, INSERT = "set", "insert"
V2C_EDITS = [
    ("Read Community String", (SET, "reader"), "GetCommStr", "reader"),
    ("Write Community String", (INSERT, 7, "-2"), "SetCommStr", "private-2"),
]
V3_EDITS = [
    ("Security Name", (SET, "admin"), "SecurityName", "admin"),
    ("Auth Password", (SET, "auth-new"), "AuthPassword", "auth-new"),
    ("Priv Password", (INSERT, 0, "new-"), "PrivPassword", "new-priv-old"),
    ("Context Engine ID", (INSERT, 4, "ab"), "ContextEngineID", "8000ab"),
    ("Context Name", (SET, "ctx2"), "ContextName", "ctx2"),
]


def give(box, how):
    editable = box.queryEditableText()
    if how[0] == SET:
        editable.setTextContents(how[1])
    else:
        editable.insertText(how[1], how[2], len(how[2]))


def setUpModule():
    open_module_bus()


def tearDownModule():
    close_module_bus()


class BusEdits(BusSession):
    def open_stored(self, record):
        self.record = record
        with open(self.folder + ADDRESS + ".cfg", "wb") as f:
            f.write(record)
        self.program = self.x.run_program("/I" + ADDRESS, "/S" + self.folder)
        self.x.focus_window(self.x.window_titled(DIALOG_TITLE + ADDRESS))
        self.app = self.bus.application("snmpcfg")

    def box(self, caption):
        """The text box that a screen reader announces by that caption; the
        security name's is the edit part of its combo box."""
        if caption == "Security Name":
            return next(n for n in self.list_named(caption) if n and n.getRole() == self.atspi.ROLE_TEXT)
        roles = (self.atspi.ROLE_TEXT, self.atspi.ROLE_PASSWORD_TEXT)
        return next(n for n in nodes(self.app) if n.getRole() in roles and n.name == caption)

    @staticmethod
    def shown(box):
        return box.queryText().getText(0, -1)

    def port_reason(self):
        bar = next(n for n in nodes(self.app) if n.getRole() == self.atspi.ROLE_STATUS_BAR)
        self.bus.pump()
        return bar[1].name

    def saved_after_ok(self):
        self.press_and_release("Return")
        self.assertEqual(exit_code(self.program), 0)
        return dict(settings_section(self.folder + ADDRESS + ".cfg"))

    def test_port_and_community_edits_are_filtered_and_saved(self):
        self.open_stored(stored(version=1))
        port = self.box("Port")
        for text, shown, reason in PORT_STEPS:
            with self.subTest(port=text):
                port.queryEditableText().setTextContents(text)
                self.assertEqual(self.shown(port), shown)
                wait_until(lambda: self.port_reason() == reason, f"the status bar to say {reason!r}")
        for caption, how, _, _ in V2C_EDITS:
            give(self.box(caption), how)
        saved = self.saved_after_ok()
        for caption, _, key, value in [("Port", None, "AgentPort", "200"), *V2C_EDITS]:
            with self.subTest(caption=caption):
                self.assertEqual(saved[key], value)

    def test_snmpv3_edits_are_saved(self):
        self.open_stored(stored(version=3))
        for caption, how, _, _ in V3_EDITS:
            give(self.box(caption), how)
        saved = self.saved_after_ok()
        for caption, _, key, value in V3_EDITS:
            with self.subTest(caption=caption):
                self.assertEqual(saved[key], value)

    def test_list_items_are_picked_by_their_action(self):
        self.open_stored(stored(version=3))

        def act_on(caption, item_name):
            item = next(n for n in nodes(self.list_named(caption))
                        if n.getRole() == self.atspi.ROLE_LIST_ITEM and n.name == item_name)
            item.queryAction().doAction(0)

        def selected(caption):
            return [n.name for n in nodes(self.list_named(caption))
                    if n.getRole() == self.atspi.ROLE_LIST_ITEM and n.getState().contains(self.atspi.STATE_SELECTED)]

        # The level follows from the protocols: its list is disabled.
        act_on("Security Level", "NoAuthNoPriv")
        self.assertEqual(selected("Security Level"), ["AuthPriv"])
        # No authentication takes the privacy protocol and the level down with it.
        act_on("Auth Protocol", "NONE")
        self.assertEqual(self.list_named("Auth Protocol").queryText().getText(0, -1), "NONE")
        self.assertEqual(selected("Auth Protocol"), ["NONE"])
        saved = self.saved_after_ok()
        self.assertEqual((saved["AuthProtocol"], saved["PrivProtocol"], saved["SecurityLevel"]), ("0", "0", "0"))

    def test_a_text_that_the_file_would_cut_is_refused_at_ok(self):
        """A community far longer than the file keeps, set in one go as a
        voice-control tool may: OK answers it as a failed save, naming the
        box, the window stays open, and the file stays as it was."""
        self.open_stored(stored(version=1))
        box = self.box("Read Community String")
        box.queryEditableText().setTextContents("c" * 70000)
        self.assertGreater(len(self.shown(box)), 4095)
        alerts = []

        def read_alert():
            alerts.append(wait_until(lambda: alert_of(self.bus.application("snmpcfg")),
                                     "the message box on the accessibility bus"))

        window = self.x.window_titled(DIALOG_TITLE + ADDRESS)
        self.ok_is_answered_with_a_message(self.program, window, while_shown=read_alert)
        self.assertEqual(alerts, [{"title": MESSAGE_TITLE, "labels": [
            "Setup Failure!",
            "Read Community String: it is longer than 4095 bytes, which the settings file cuts"]}])
        self.press_and_release("Escape")
        self.assertEqual(exit_code(self.program), 0)
        with open(self.folder + ADDRESS + ".cfg", "rb") as f:
            self.assertEqual(f.read(), self.record)

    def test_address_box_refuses_edits(self):
        self.open_stored(stored(version=1))
        address = self.box("IP")
        address.queryEditableText().setTextContents("300.1.1.1")
        address.queryEditableText().insertText(0, "3", 1)
        address.queryEditableText().deleteText(0, 3)
        self.assertEqual(self.shown(address), ADDRESS)
        self.assertEqual(self.saved_after_ok()["AgentIP"], ADDRESS)

    def test_empty_security_name_is_named_by_its_caption(self):
        self.open_stored(stored(version=3, security_name=""))
        self.assertEqual(self.list_named("Security Name").name, "Security Name")
        self.press_and_release("Escape")
        self.assertEqual(exit_code(self.program), 0)


if __name__ == "__main__":
    unittest.main()
