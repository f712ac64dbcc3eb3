"""The dialog as a screen reader gets it: the built program under Xvfb, its
controls read over the accessibility bus (AT-SPI), the events that reach the
bus when the person changes something with the keyboard, and the message box
that answers a failed save."""

import os
import unittest

from atspi_bus import BusSession, alert_of, close_module_bus, nodes, open_module_bus
from x11_session import DIALOG_TITLE, MESSAGE_TITLE, exit_code, wait_until

STORED_V3 = (b"[Program Information]\n"
             b"AgentIP=10.0.0.1\nAgentPort=161\nVersion=3\nSecurityName=operator\n"
             b"AuthPassword=a\nPrivPassword=\nAuthProtocol=1\nPrivProtocol=0\n"
             b"ContextEngineID=\nSecurityLevel=1\nContextName=\nGetCommStr=caf\xe9\n"
             b"SetCommStr=private\nUpdateDate=5/2/03\nUpdateTime=3:04:05 pm\nSecurityModel=3\n")


def setUpModule():
    open_module_bus()


def tearDownModule():
    close_module_bus()


class ScreenReader(BusSession):
    def setUp(self):
        super().setUp()
        with open(self.folder + "10.0.0.1.cfg", "wb") as f:
            f.write(STORED_V3)
        self.program = self.x.run_program("/I10.0.0.1", "/S" + self.folder)
        self.x.focus_window(self.x.window_titled(DIALOG_TITLE + "10.0.0.1"))
        self.app = self.bus.application("snmpcfg")

    def tearDown(self):
        self.press_and_release("Escape")
        self.assertEqual(exit_code(self.program), 0)

    def node(self, role, name=None):
        def found():
            return next((n for n in nodes(self.app) if n.getRole() == role and (name is None or n.name == name)),
                        None)
        return wait_until(found, f"a {role} named {name!r}")

    def current_item(self, node):
        """What a screen reader can read as a list's current item: its text,
        the selected item of its drop-down list, or its own name."""
        spoken = [node.name]
        if "Text" in self.atspi.listInterfaces(node):
            spoken.append(node.queryText().getText(0, -1))
        spoken += [item.name for item in nodes(node)
                   if item.getRole() == self.atspi.ROLE_LIST_ITEM
                   and item.getState().contains(self.atspi.STATE_SELECTED)]
        return spoken

    def test_lists_tell_their_caption_and_current_item(self):
        shown = {"Security Name": "operator", "Auth Protocol": "HMACMD5", "Priv Protocol": "NONE",
                 "Security Level": "AuthNoPriv"}
        for caption, item in shown.items():
            with self.subTest(caption=caption):
                self.assertIn(item, self.current_item(self.list_named(caption)))

        # The focus starts in the security name; the authentication password
        # comes before its list. The person picks HMAC_SHA and CBC_DES with
        # the arrow keys; the rules raise the level to AuthPriv.
        self.x.keys("Tab", "Tab", "Down", "Tab", "Tab", "Down")
        picked = {"Auth Protocol": "HMAC_SHA", "Priv Protocol": "CBC_DES", "Security Level": "AuthPriv"}
        for caption, item in picked.items():
            with self.subTest(caption=caption):
                node = self.list_named(caption)
                wait_until(lambda: self.bus.changed(node), "a change of " + caption + " on the bus")
                self.assertIn(item, self.current_item(node))

    def test_text_field_of_the_security_name_box_is_named_as_the_box(self):
        # The field inside the box takes the typing; a screen reader that
        # reads the field itself names it by its own name.
        box = self.list_named("Security Name")
        fields = [node for node in nodes(box) if node.getRole() == self.atspi.ROLE_TEXT]
        self.assertEqual([field.name for field in fields], ["Security Name"])

    def test_window_is_the_one_frame_and_active(self):
        # A screen reader takes the outermost frame as the window and drops
        # the focus changes of one that is not active.
        frames = [node for node in nodes(self.app) if node.getRole() == self.atspi.ROLE_FRAME]
        self.assertEqual([frame.name for frame in frames], [DIALOG_TITLE + "10.0.0.1"])
        wait_until(lambda: frames[0].getState().contains(self.atspi.STATE_ACTIVE), "the window to be active")

    def test_status_bar_panels_are_found_and_heard(self):
        bar = self.node(self.atspi.ROLE_STATUS_BAR)
        panels = [panel for panel in bar if panel is not None]
        self.assertEqual(len(panels), 2)
        left = [panel.queryComponent().getExtents(self.atspi.DESKTOP_COORDS).x for panel in panels]
        self.assertLess(left[0], left[1])
        # Back from the security name: Cancel, OK, the version, the port.
        self.x.keys("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "End", "9")
        wait_until(lambda: self.bus.changed(panels[1]), "the port's complaint on the bus")
        self.assertEqual(panels[1].name, "Number is 1 ~255")
        self.assertEqual(panels[0].name, "")

    def test_text_that_is_not_utf8_is_shown_byte_for_byte(self):
        # The read community was stored in Latin-1: each byte is a character.
        box = self.node(self.atspi.ROLE_TEXT, "Read Community String")
        self.assertEqual(box.queryText().getText(0, -1), "caf\u00e9")


class FailedSave(BusSession):
    def test_message_and_reason_reach_the_bus_as_an_alert(self):
        """The message box is an alert whose labels are the message and,
        beneath it, the file and the reason."""
        missing = self.folder + "missing/"
        program = self.x.run_program("/I10.0.0.1", "/S" + missing)
        window = self.dialog_of(program)
        alerts = []

        def read_alert():
            alerts.append(wait_until(lambda: alert_of(self.bus.application("snmpcfg")),
                                     "the message box on the accessibility bus"))

        self.ok_is_answered_with_a_message(program, window, while_shown=read_alert)
        self.assertEqual(alerts, [{"title": MESSAGE_TITLE,
                                   "labels": ["Setup Failure!", missing + "10.0.0.1.cfg: No such file or directory"]}])
        self.press_and_release("Escape")
        self.assertEqual(exit_code(program), 0)
        self.assertEqual(os.listdir(self.folder), [])


if __name__ == "__main__":
    unittest.main()
