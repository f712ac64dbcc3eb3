"""The accessibility bus for the tests: a D-Bus session bus of the test
process's own with the AT-SPI bus on it, and sessions whose programs talk to
it. The bus client library binds to one bus per process, so a module starts
one bus for all its tests (open_module_bus in setUpModule, close_module_bus
in tearDownModule)."""

import os
import subprocess
import tempfile

from x11_session import SessionTest, stop, wait_until

SPOKEN_CHANGES = ("object:text-changed", "object:property-change:accessible-name")


class AccessibilityBus:
    """Both buses are started here and ended by their process ids."""

    def __init__(self):
        # The accessibility bus's socket is made in the runtime folder, under a
        # name that does not tell one test's bus from another's: each module
        # that runs beside another keeps its own.
        self.runtime = tempfile.TemporaryDirectory()
        os.environ["XDG_RUNTIME_DIR"] = self.runtime.name
        self.session = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.session.stdout.readline().strip()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        self.launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        import pyatspi  # connects to the accessibility bus of the session above
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        pyatspi.Registry.registerEventListener(self.events.append, *SPOKEN_CHANGES)

    def close(self):
        stop(self.launcher)
        stop(self.session)
        self.runtime.cleanup()

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def application(self, name):
        def found():
            self.pump()
            return next((app for app in self.pyatspi.Registry.getDesktop(0) if app and app.name == name), None)
        return wait_until(found, "the application " + name + " on the bus")

    def changed(self, node):
        """Whether an event has told the bus of a change of `node`'s text or name."""
        self.pump()
        return any(event.source == node for event in self.events)


def nodes(root):
    yield root
    for child in root:
        if child is not None:
            yield from nodes(child)


def alert_of(application):
    """The title and labels of the application's alert, once it has one."""
    for child in application:
        if child is not None and child.getRoleName() == "alert":
            return {"title": child.name,
                    "labels": [c.name for c in child if c is not None and c.getRoleName() == "label" and c.name]}
    return None


_MODULE_BUS = None


def open_module_bus():
    global _MODULE_BUS
    _MODULE_BUS = AccessibilityBus()


def close_module_bus():
    _MODULE_BUS.close()


class BusSession(SessionTest):
    """A session whose programs talk to the module's accessibility bus."""

    def setUp(self):
        super().setUp()
        self.bus = _MODULE_BUS
        self.atspi = _MODULE_BUS.pyatspi
        self.x.env["DBUS_SESSION_BUS_ADDRESS"] = _MODULE_BUS.address
        # Qt's bridge comes up only when asked, or when a screen reader runs.
        self.x.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    def caption(self, node):
        """The names that a screen reader announces a control by: its own,
        and those of the controls that label it."""
        labels = [relation.getTarget(i).name for relation in node.getRelationSet()
                  if relation.getRelationType() == self.atspi.RELATION_LABELLED_BY
                  for i in range(relation.getNTargets())]
        return [node.name] + labels

    def list_named(self, caption):
        """The combo box of the application (self.app) that a screen reader
        announces by that caption."""
        for node in nodes(self.app):
            if node.getRole() == self.atspi.ROLE_COMBO_BOX and caption in self.caption(node):
                return node
        self.fail("no list announced as " + caption)
