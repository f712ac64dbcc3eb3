"""The tree that `cmake --install` lays out: the programs, their manual pages
and documents with the right modes, pages that render without warnings (also
for a configured absolute default folder), and programs that run from where
they were installed."""

import gzip
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import x11_session  # noqa: E402
from x11_session import XSession, exit_code  # noqa: E402

BUILD = os.environ.get("SNMPCFG_BUILD_DIR", "")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
# The default settings folder that the build was configured with.
DEFAULT_FOLDER = os.environ.get("SNMPCFG_DEFAULT_FOLDER", "../../Conf/Quelm/")
DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs")
FLEET_DEFAULTS = os.path.join(DOCS, "..", "src", "fleet", "defaults.h")
DIALOG_TITLE = "Device SNMP Configuration"
# Filling the dialog converts the numbers, so a file has them all.
SETTINGS = (b"[Program Information]\nAgentIP=10.0.0.1\nAgentPort=161\nVersion=1\nSecurityName=\n"
            b"AuthPassword=\nPrivPassword=\nAuthProtocol=0\nPrivProtocol=0\nContextEngineID=\n"
            b"SecurityLevel=0\nContextName=\nGetCommStr=public\nSetCommStr=private\n"
            b"UpdateDate=5/2/03\nUpdateTime=3:04:05 pm\nSecurityModel=3\n")
SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLE")


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise AssertionError("{} failed ({}):\n{}{}".format(
            " ".join(command), result.returncode, result.stdout, result.stderr))
    return result


def page_defaults(text):
    """The default that a rendered page gives for each of --timeout, --retries
    and --jobs, from the option's own paragraph."""
    flat = " ".join(text.split())
    return {option: re.search(r"--{}=\S+ [^.]*?; default (\S+)\.".format(option), flat).group(1)
            for option in ("timeout", "retries", "jobs")}


def render(test, page, title):
    """Renders a gzipped manual page with each renderer there is, asserting that
    none warns and that the title and every section show; gives the texts."""
    if not (shutil.which("groff") or shutil.which("man")):
        test.skipTest("needs groff or man")
    environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    with gzip.open(page, "rt") as f:
        source = f.read()
    renderers = []
    if shutil.which("groff"):
        renderers.append((["groff", "-man", "-Tutf8", "-ww"], source))
    if shutil.which("man"):
        renderers.append((["man", "--warnings", "-l", page], None))
    texts = []
    for command, given in renderers:
        with test.subTest(renderer=command[0], page=title):
            result = run(command, env=environment, input=given)
            test.assertEqual(result.stderr, "")
            text = re.sub(".\b", "", result.stdout)  # no overstruck bold
            test.assertIn(title, text)
            headings = {line for line in text.splitlines() if line and not line[0].isspace()}
            for section in SECTIONS:
                test.assertIn(section, headings)
            texts.append(text)
    return texts


@unittest.skipUnless(BUILD, "needs SNMPCFG_BUILD_DIR")
class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.root = cls.work.name
        # Installed under <root>/usr, the built-in default settings folder of
        # the program, <root>/usr/bin/../../Conf/Quelm/, lies inside <root>.
        prefix = os.path.join(cls.root, "usr")
        run([CMAKE, "--install", BUILD, "--prefix", prefix])
        cls.program = os.path.join(prefix, "bin", "snmpcfg")
        cls.default_folder = os.path.join(prefix, "bin", DEFAULT_FOLDER)
        x11_session.PROGRAM = cls.program
        cls.page = os.path.join(prefix, "share", "man", "man1", "snmpcfg.1.gz")
        cls.checker = os.path.join(prefix, "bin", "snmpcfg-check")
        cls.checker_page = os.path.join(prefix, "share", "man", "man1", "snmpcfg-check.1.gz")
        cls.setter = os.path.join(prefix, "bin", "snmpcfg-set")
        cls.setter_page = os.path.join(prefix, "share", "man", "man1", "snmpcfg-set.1.gz")
        cls.documents = [os.path.join(prefix, "share", "doc", "snmpcfg", name)
                         for name in ("copyright", "changelog.gz")]

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_files_and_modes(self):
        for path, mode in ((self.program, 0o755), (self.page, 0o644), (self.checker, 0o755),
                           (self.checker_page, 0o644), (self.setter, 0o755), (self.setter_page, 0o644),
                           *((d, 0o644) for d in self.documents)):
            with self.subTest(path=path):
                info = os.lstat(path)
                self.assertTrue(stat.S_ISREG(info.st_mode))
                self.assertEqual(oct(stat.S_IMODE(info.st_mode)), oct(mode))

    @unittest.skipUnless(shutil.which("readelf"), "needs readelf")
    def test_program_looks_for_no_libraries_in_the_build_tree(self):
        for program in (self.program, self.checker, self.setter):
            with self.subTest(program=program):
                dynamic = run(["readelf", "--dynamic", program]).stdout
                self.assertNotIn("RPATH", dynamic)
                self.assertNotIn("RUNPATH", dynamic)

    def test_manual_page_renders_without_warnings(self):
        for page, title in ((self.page, "SNMPCFG(1)"), (self.checker_page, "SNMPCFG-CHECK(1)"),
                            (self.setter_page, "SNMPCFG-SET(1)")):
            for text in render(self, page, title):
                self.assertIn(DEFAULT_FOLDER, " ".join(text.split()))

    def test_pages_give_the_defaults_that_the_programs_use(self):
        for program, page, title in ((self.checker, self.checker_page, "SNMPCFG-CHECK(1)"),
                                     (self.setter, self.setter_page, "SNMPCFG-SET(1)")):
            help_text = run([program, "--help"]).stdout
            used = {option: re.search(r"--{}=.*\(default (\S+)\)".format(option), help_text).group(1)
                    for option in ("timeout", "retries", "jobs")}
            for text in render(self, page, title):
                with self.subTest(page=title):
                    self.assertEqual(page_defaults(text), used)

    def writable_default_folder(self):
        """The installed programs' default folder, made, when it lies inside
        the test's tree; a configured absolute folder is not the test's to fill."""
        if os.path.isabs(DEFAULT_FOLDER):
            self.skipTest("the default folder {} lies outside the installed tree".format(DEFAULT_FOLDER))
        os.makedirs(self.default_folder, exist_ok=True)
        return self.default_folder

    def test_installed_checker_reads_the_dialogs_default_folder(self):
        # Version 2 cannot be used, so the checker tells it from the file
        # without sending anything.
        settings_file = self.writable_default_folder() + "10.0.0.2.cfg"
        with open(settings_file, "wb") as f:
            f.write(SETTINGS.replace(b"Version=1", b"Version=2"))
        self.addCleanup(os.remove, settings_file)
        result = subprocess.run([self.checker, "10.0.0.2"], capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, '10.0.0.2: FAILED, settings cannot be used: Version "2" is not 0, 1 or 3\n')

    def test_installed_program_opens_the_device_file(self):
        given = os.path.join(self.root, "conf") + "/"
        os.makedirs(given, exist_ok=True)
        cases = (("/S given", lambda: given, ["/I10.0.0.1", "/S" + given]),
                 ("default folder", self.writable_default_folder, ["/I10.0.0.1"]))
        for name, folder_of, arguments in cases:
            with self.subTest(name):
                folder = folder_of()
                settings_file = folder + "10.0.0.1.cfg"
                with open(settings_file, "wb") as f:
                    f.write(SETTINGS)
                self.addCleanup(os.remove, settings_file)
                self.open_and_escape(arguments)
                with open(settings_file, "rb") as f:
                    self.assertEqual(f.read(), SETTINGS, "Esc wrote the file")

    def open_and_escape(self, arguments):
        with XSession() as x:
            program = x.run_program(*arguments)
            # The caption's address comes from the file, so the title shows
            # that the file was found.
            window = x.window_titled(DIALOG_TITLE + " : 10.0.0.1")
            x.focus_window(window)
            x.keys("Escape")
            x.xdotool("keyup", "Escape")
            self.assertEqual(exit_code(program), 0)


class ConfiguredFolderPages(unittest.TestCase):
    """The manual pages made as for a build with SNMPCFG_DEFAULT_FOLDER set."""

    def make_page(self, name, folder, defaults=FLEET_DEFAULTS):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        page = os.path.join(work.name, name + ".1.gz")
        return page, subprocess.run(
            [CMAKE, "-DSOURCE=" + os.path.join(DOCS, name + ".1.in"), "-DOUTPUT=" + page,
             "-DFOLDER=" + folder, "-DDEFAULTS=" + defaults, "-P", os.path.join(DOCS, "man_page.cmake")],
            capture_output=True, text=True)

    def make_pages(self, folder, defaults=FLEET_DEFAULTS):
        pages = {}
        for name, title in (("snmpcfg", "SNMPCFG(1)"), ("snmpcfg-check", "SNMPCFG-CHECK(1)"),
                            ("snmpcfg-set", "SNMPCFG-SET(1)")):
            page, made = self.make_page(name, folder, defaults)
            self.assertEqual(made.returncode, 0, made.stderr)
            pages[title] = page
        return pages

    def header(self, text):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        path = os.path.join(work.name, "defaults.h")
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_pages_name_the_configured_folder(self):
        cases = (("absolute", "/var/lib/snmp-devices/", "/var/lib/snmp-devices/", "/usr/bin/"),
                 ("relative", "../etc/snmpcfg/", "/usr/bin/../etc/snmpcfg/, which is /usr/etc/snmpcfg/", "Quelm"))
        for name, folder, shown, absent in cases:
            with self.subTest(name):
                for title, page in self.make_pages(folder).items():
                    with open(page, "rb") as f:
                        self.assertEqual(f.read(10)[4:8], b"\0\0\0\0", "gzip stored a time stamp")
                    for text in render(self, page, title):
                        flat = " ".join(text.split())
                        self.assertIn(folder, flat)
                        if title == "SNMPCFG(1)":
                            self.assertIn(shown, flat)
                        self.assertNotIn(absent, flat)


    def test_pages_take_the_defaults_from_the_programs_header(self):
        with open(FLEET_DEFAULTS) as f:
            real = f.read()
        changed = re.sub(r"(kDefaultTimeoutSeconds = )[^;]*", r"\g<1>0.25",
                         re.sub(r"(kDefaultRetries = )[^;]*", r"\g<1>7",
                                re.sub(r"(kDefaultJobs = )[^;]*", r"\g<1>300", real)))
        pages = self.make_pages("/var/lib/snmp-devices/", self.header(changed))
        for title in ("SNMPCFG-CHECK(1)", "SNMPCFG-SET(1)"):
            for text in render(self, pages[title], title):
                with self.subTest(page=title):
                    self.assertEqual(page_defaults(text), {"timeout": "0.25", "retries": "7", "jobs": "300"})

    def test_a_default_the_header_does_not_give_plainly_stops_the_page(self):
        with open(FLEET_DEFAULTS) as f:
            real = f.read()
        cases = (("missing", re.sub(r".*kDefaultJobs.*\n", "", real)),
                 ("an expression", re.sub(r"(kDefaultJobs = )[^;]*", r"\g<1>8 * 8", real)),
                 ("twice", real + "inline constexpr int kDefaultJobs = 8;\n"))
        for name, text in cases:
            with self.subTest(name):
                page, made = self.make_page("snmpcfg-check", "/var/lib/snmp-devices/", self.header(text))
                self.assertNotEqual(made.returncode, 0)
                self.assertIn("kDefaultJobs", made.stderr)
                self.assertFalse(os.path.exists(page))


if __name__ == "__main__":
    unittest.main()
