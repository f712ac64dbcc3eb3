"""The built program where there is no display at all: it cannot show the
dialog, so it ends at once, with exit code 0 and one line saying why."""

import os
import subprocess
import tempfile
import unittest

from x11_session import PROGRAM, WAIT_SECONDS

STORED = b"[Program Information]\nAgentIP=10.0.0.1\nGetCommStr=public\n"


class NoDisplay(unittest.TestCase):
    def test_ends_with_exit_code_0_and_one_line_saying_why(self):
        self.assertTrue(PROGRAM, "needs SNMPCFG_PROGRAM")
        with tempfile.TemporaryDirectory() as folder:
            settings_file = os.path.join(folder, "10.0.0.1.cfg")
            with open(settings_file, "wb") as f:
                f.write(STORED)
            env = {name: value for name, value in os.environ.items()
                   if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            env["LC_ALL"] = "C"
            ended = subprocess.run([PROGRAM, "/I10.0.0.1", "/S" + folder + "/"], env=env,
                                   capture_output=True, timeout=WAIT_SECONDS)
            with open(settings_file, "rb") as f:
                self.assertEqual(f.read(), STORED)
            self.assertEqual(sorted(os.listdir(folder)), ["10.0.0.1.cfg"])

        self.assertEqual(ended.returncode, 0, ended.stderr)  # not ended by a signal either
        self.assertEqual(ended.stdout, b"")
        lines = ended.stderr.decode("utf-8", "replace").splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("display", lines[0].lower())


if __name__ == "__main__":
    unittest.main()
