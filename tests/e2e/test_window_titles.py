"""Which window's title stops a second start, read as the window search reads
it: _NET_WM_NAME where a window has one, else WM_NAME; the window manager's
client list only while that manager still runs."""

import subprocess
import unittest

from test_startup import RefusalBase
from x11_session import CAPTION, DIALOG_TITLE, exit_code, wait_until


class TitleProperties(RefusalBase):
    def xprop(self, *arguments):
        subprocess.run(["xprop", *arguments], env=self.x.env, check=True, capture_output=True)

    def set_wm_name(self, window, title):
        self.xprop("-id", str(window), "-f", "WM_NAME", "8s", "-set", "WM_NAME", title)

    def assert_started(self, program):
        dialog = self.x.window_titled(DIALOG_TITLE + "10.0.0.1")
        self.x.close_box(dialog)
        self.assertEqual(exit_code(program), 0)

    def test_net_wm_name_wins_over_wm_name(self):
        with self.subTest("_NET_WM_NAME is the title, WM_NAME is not"):
            titled = self.x.titled_window(CAPTION)
            self.set_wm_name(titled, "Other")
            watcher = self.x.watch_creations()
            self.assert_refused(self.x.run_program("/I10.0.0.1", "/S" + self.folder), watcher)
            self.assertEqual(self.x.focus(), titled)
        with self.subTest("WM_NAME is the title, _NET_WM_NAME is not"):
            # The first window carries the title no more in either property.
            self.xprop("-id", str(titled), "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME", "Gone")
            other = self.x.titled_window("Other")
            self.set_wm_name(other, CAPTION)
            self.assert_started(self.x.run_program("/I10.0.0.1", "/S" + self.folder))

    def test_window_with_only_wm_name(self):
        titled = self.x.titled_window(CAPTION)
        self.xprop("-id", str(titled), "-remove", "_NET_WM_NAME")
        other = self.x.titled_window("Other")
        self.x.focus_window(other)
        watcher = self.x.watch_creations()

        self.assert_refused(self.x.run_program("/I10.0.0.1", "/S" + self.folder), watcher)
        self.assertEqual(self.x.stack()[-1], titled)
        self.assertEqual(self.x.focus(), titled)


class GoneWindowManager(RefusalBase):
    def test_stale_manager_leaves_the_search_to_the_root_windows(self):
        other = self.x.titled_window("Other")
        manager = self.x.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: other in self.x.clients(), "openbox to manage the first window")
        # Killed, it cannot take its properties off the root window: the
        # client list and the check window's id stay behind, the check window
        # itself goes with the connection.
        manager.kill()
        manager.wait()
        wait_until(lambda: self.x.probe_status("wm") == 1, "the check window to go")
        self.assertEqual(self.x.clients(), [other])
        # Not in the stale client list; a search that trusted it would miss it.
        titled = self.x.titled_window(CAPTION)
        self.x.focus_window(other)
        self.x.xdotool("windowraise", str(other))
        self.assertEqual(self.x.stack()[-1], other)
        watcher = self.x.watch_creations()

        self.assert_refused(self.x.run_program("/I10.0.0.1", "/S" + self.folder), watcher)
        # No manager to carry out an activation request: raised and focused directly.
        self.assertEqual(self.x.stack()[-1], titled)
        self.assertEqual(self.x.focus(), titled)


if __name__ == "__main__":
    unittest.main()
