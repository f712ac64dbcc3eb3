"""What the running program shows of itself to other processes, and how it
meets a file size limit: the community texts are gone from the command line
that the process list reads, no core dump is allowed, and a save past the
limit is a reported failure that leaves the old file whole."""

import os
import subprocess
import unittest

from dialog_session import DialogSession
from x11_session import PROGRAM, exit_code


class ProcessSecrets(DialogSession):
    def test_command_line_keeps_only_the_switch_letters_of_the_communities(self):
        program = self.x.run_program("/I10.0.0.1", "/Wwrite-secret", "x/Rread-secret", "/S" + self.folder)
        self.dialog_of(program)
        with open(f"/proc/{program.pid}/cmdline", "rb") as f:
            shown = f.read()
        self.assertNotIn(b"write-secret", shown)
        self.assertNotIn(b"read-secret", shown)
        arguments = [part for part in shown.split(b"\0") if part]
        self.assertEqual(arguments[1:], [b"/I10.0.0.1", b"/W", b"x/R", b"/S" + self.folder.encode()])
        with open(f"/proc/{program.pid}/limits") as f:
            core = next(line for line in f if line.startswith("Max core file size"))
        self.assertEqual(core.split()[4:6], ["0", "0"])

        # The dialog still got the write community, and OK saves it.
        self.press("Return")
        self.assertEqual(exit_code(program), 0)
        with open(self.folder + "10.0.0.1.cfg", "rb") as f:
            self.assertIn(b"\nSetCommStr=write-secret\n", f.read())

    def test_save_past_a_file_size_limit_is_reported_and_keeps_the_old_file(self):
        path = self.folder + "10.0.0.1.cfg"
        old = b"[Program Information]\nNote=old\n"
        with open(path, "wb") as f:
            f.write(old)
        # Room for the old file, not for the new record with its long community.
        program = self.x.start(["prlimit", "--fsize=200", "--", PROGRAM, "/I10.0.0.1", "/W" + "w" * 300,
                                "/S" + self.folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        window = self.dialog_of(program)
        self.ok_is_answered_with_a_message(program, window)
        self.press("Escape")
        self.assertEqual(exit_code(program), 0)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), old)
        self.assertEqual(os.listdir(self.folder), ["10.0.0.1.cfg"])


if __name__ == "__main__":
    unittest.main()
