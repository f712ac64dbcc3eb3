"""The user's locale reaching the date and time stamps that the built program
writes when OK is pressed."""

import datetime
import os
import re
import unittest

from x11_session import DIALOG_TITLE, SessionTest, exit_code

STORED = (b"[Program Information]\n"
          b"AgentIP=10.0.0.1\nAgentPort=161\nVersion=1\nSecurityName=\nAuthPassword=\nPrivPassword=\n"
          b"AuthProtocol=0\nPrivProtocol=0\nContextEngineID=\nSecurityLevel=0\nContextName=\n"
          b"GetCommStr=public\nSetCommStr=private\nUpdateDate=5/2/03\nUpdateTime=3:04:05 pm\nSecurityModel=3\n")


def stamps(path):
    with open(path, "rb") as f:
        values = dict(line.partition("=")[::2] for line in f.read().decode("utf-8").splitlines())
    return values["UpdateDate"], values["UpdateTime"]


class StampLocale(SessionTest):
    def stamps_under(self, locale):
        """Saves the stored record under `locale` and gives the written stamps,
        with the moments just before the program started and after it ended."""
        self.x.env.update(LC_ALL=locale, LANG=locale)
        settings_file = self.folder + "10.0.0.1.cfg"
        with open(settings_file, "wb") as f:
            f.write(STORED)
        before = datetime.datetime.now().replace(microsecond=0)
        program, _ = self.open_dialog(DIALOG_TITLE + "10.0.0.1", "/I10.0.0.1", "/S" + self.folder)
        self.press_and_release("Return")
        self.assertEqual(exit_code(program), 0)
        after = datetime.datetime.now()
        return stamps(settings_file), before, after

    def assert_stamped(self, locale, date_form, time_form, date_format, time_format):
        (date, time), before, after = self.stamps_under(locale)
        self.assertRegex(date, date_form)
        self.assertRegex(time, time_form)
        stamped = datetime.datetime.strptime(date + " " + time, date_format + " " + time_format)
        self.assertTrue(before <= stamped <= after, f"{stamped} not within {before} .. {after}")

    def test_german_stamps_are_day_month_year_and_24_hours(self):
        self.assert_stamped("de_DE.UTF-8", r"^\d\d\.\d\d\.\d{4}$", r"^\d\d:\d\d:\d\d$",
                            "%d.%m.%Y", "%H:%M:%S")

    def test_us_stamps_are_month_day_year_and_12_hours(self):
        # Parsed in the C locale, whose AM and PM are those of en_US.
        self.assert_stamped("en_US.UTF-8", r"^\d\d/\d\d/\d{4}$", r"^(0[1-9]|1[0-2]):\d\d:\d\d (AM|PM)$",
                            "%m/%d/%Y", "%I:%M:%S %p")


if __name__ == "__main__":
    unittest.main()
