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
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
# Loads the completion as bash-completion does on the first TAB, then calls
# it as bash would, and prints what it offers, each followed by a NUL.
COMPLETE = """
source /usr/share/bash-completion/bash_completion
PATH={bin}:$PATH
XDG_DATA_DIRS={share} __load_completion {program} || exit 9
COMP_WORDS=({words})
COMP_CWORD=$((${{#COMP_WORDS[@]}} - 1))
COMP_LINE={line}
COMP_POINT=${{#COMP_LINE}}
function=$(complete -p {program}) && function=${{function#*-F }} && function=${{function%% *}}
"$function" {program} "${{COMP_WORDS[COMP_CWORD]}}" "${{COMP_WORDS[COMP_CWORD - 1]}}"
(( ${{#COMPREPLY[@]}} )) && printf '%s\\0' "${{COMPREPLY[@]}}"
exit 0
"""


def shell_quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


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

    def complete(self, *words, cwd=None):
        """What bash, with Debian's bash-completion and the completion that
        bash-completion loads from the installed tree, offers for the last of
        `words`, as bash splits a command line into them."""
        share = os.path.join(self.root, "usr", "share")
        # The line as typed: bash splits "--version=v" into three words.
        line = words[0]
        for before, word in zip(words, words[1:]):
            line += ("" if "=" in (before, word) else " ") + word
        script = COMPLETE.format(share=share, bin=os.path.dirname(self.checker), program=words[0],
                                 words=" ".join(shell_quote(w) for w in words), line=shell_quote(line))
        result = run(["bash", "--norc", "--noprofile", "-c", script], cwd=cwd or self.root)
        return result.stdout.split("\0")[:-1]

    @unittest.skipUnless(os.path.exists(BASH_COMPLETION), "needs bash-completion")
    def test_bash_completes_options_their_words_files_and_addresses(self):
        for program, title in ((self.checker, "snmpcfg-check"), (self.setter, "snmpcfg-set")):
            with self.subTest(program=title):
                offered = self.complete(title, "-")
                for option in offered:
                    told = subprocess.run([program, option], capture_output=True, text=True, timeout=30)
                    self.assertNotIn("unknown option", told.stderr, option)
                with open(os.path.join(DOCS, title + ".1.in")) as f:
                    headings = re.findall(r"^\.TP\n(.*)$", f.read(), re.M)
                documented = {"--" + name.replace("\\-", "-") for heading in headings
                              for name in re.findall(r"\\-\\-((?:[a-z]|\\-)+)", heading)}
                self.assertTrue(documented)
                self.assertEqual(documented - set(offered), set())
        self.assertIn("--metrics-per-device", self.complete("snmpcfg-check", "--metrics"))
        self.assertEqual(self.complete("snmpcfg-set", "--auth-protocol", ""), ["none", "md5", "sha"])
        self.assertEqual(self.complete("snmpcfg-set", "--priv-protocol", "=", "d"), ["des"])
        self.assertEqual(self.complete("snmpcfg-set", "--version", "=", "v"), ["v1", "v2c", "v3"])
        self.assertEqual(self.complete("snmpcfg-set", "--version", ""), ["v1", "v2c", "v3"])
        files = os.path.join(self.root, "usr", "share", "doc", "snmpcfg")
        self.assertEqual(sorted(self.complete("snmpcfg-check", "--addresses", files + "/c")),
                         [files + "/changelog.gz", files + "/copyright"])
        self.assertEqual(self.complete("snmpcfg-set", "--read-community", "=", files + "/co"),
                         [files + "/copyright"])
        self.assertEqual(self.complete("snmpcfg-check", "--folder", os.path.join(self.root, "usr", "s")),
                         [os.path.join(self.root, "usr", "share")])

    @unittest.skipUnless(os.path.exists(BASH_COMPLETION), "needs bash-completion")
    def test_bash_completes_the_addresses_of_the_folder_given_or_the_default_one(self):
        default = self.writable_default_folder()
        given = os.path.join(self.root, "given")
        os.makedirs(given, exist_ok=True)
        names = {default: ["10.0.0.7", "$(touch PWNED)"], given: ["10.1.0.1", "10.1.0.2"]}
        for folder, addresses in names.items():
            for address in addresses:
                path = os.path.join(folder, address + ".cfg")
                with open(path, "wb") as f:
                    f.write(SETTINGS)
                self.addCleanup(os.remove, path)
        with tempfile.TemporaryDirectory() as cwd:
            self.assertEqual(sorted(self.complete("snmpcfg-check", "", cwd=cwd)), ["$(touch PWNED)", "10.0.0.7"])
            self.assertEqual(os.listdir(cwd), [], "a file name was run as a command")
        self.assertEqual(sorted(self.complete("snmpcfg-set", "--folder", given, "10.1")), ["10.1.0.1", "10.1.0.2"])
        self.assertEqual(sorted(self.complete("snmpcfg-check", "-f", given, "--all", "")), ["10.1.0.1", "10.1.0.2"])
        self.assertEqual(self.complete("snmpcfg-check", "--folder", "=", given, "10.1.0.2"), ["10.1.0.2"])

    def unit(self, name):
        return os.path.join(self.root, "usr", "lib", "systemd", "system", name)

    @unittest.skipUnless(shutil.which("systemd-analyze"), "needs systemd-analyze")
    def test_systemd_finds_nothing_wrong_with_the_timer_and_its_service(self):
        # It also runs `man` for each Documentation= page and checks that
        # ExecStart= names a program there is.
        manuals = os.path.join(self.root, "usr", "share", "man")
        verified = subprocess.run(
            ["systemd-analyze", "verify", self.unit("snmpcfg-check.service"), self.unit("snmpcfg-check.timer")],
            capture_output=True, text=True, timeout=60, env=dict(os.environ, MANPATH=manuals + ":"))
        self.assertEqual((verified.returncode, verified.stdout + verified.stderr), (0, ""))

    def test_the_command_that_the_service_runs_works(self):
        with open(self.unit("snmpcfg-check.service")) as f:
            unit = dict(line.split("=", 1) for line in f.read().splitlines() if re.match(r"^\w+=", line))
        defaults = unit["EnvironmentFile"].lstrip("-")
        self.assertEqual(defaults, os.path.join(self.root, "usr", "etc", "default", "snmpcfg-check"))
        with open(defaults) as f:
            settings = dict(line.split("=", 1) for line in f.read().splitlines()
                            if line and not line.startswith("#"))
        # The programs' own default folder, as the programs find it.
        if not os.path.isabs(DEFAULT_FOLDER):
            self.assertEqual(settings["SNMPCFG_FOLDER"], os.path.normpath(self.default_folder) + "/")
        self.assertEqual(settings["SNMPCFG_METRICS"], "/var/lib/prometheus/node-exporter/snmpcfg-check.prom")
        self.assertIn(settings["SNMPCFG_METRICS"].rsplit("/", 1)[0], unit["ReadWritePaths"])
        # A folder of one unusable device, a metrics file of the test's own,
        # and an option of the administrator's.
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "10.0.0.3.cfg"), "wb") as f:
                f.write(SETTINGS.replace(b"Version=1", b"Version=2"))
            settings.update(SNMPCFG_FOLDER=work + "/", SNMPCFG_METRICS=os.path.join(work, "m.prom"),
                            SNMPCFG_CHECK_OPTIONS="--timeout 1 --metrics-per-device")
            # systemd's rules: ${NAME} is one word, $NAME is split at blanks.
            words = []
            for word in unit["ExecStart"].split():
                if re.fullmatch(r"\$\w+", word):
                    words += settings[word[1:]].split()
                else:
                    words.append(re.sub(r"\$\{(\w+)\}", lambda m: settings[m.group(1)], word))
            self.assertEqual(words[0], self.checker)
            ran = subprocess.run(words, capture_output=True, text=True, timeout=60)
            success = [int(code) for code in unit["SuccessExitStatus"].split()]
            self.assertIn(ran.returncode, success + [0])
            self.assertEqual(ran.returncode, 2, ran.stderr)
            self.assertTrue(ran.stdout.startswith(
                "SNMPCFG CRITICAL - 1 of 1 devices fail: 10.0.0.3 unusable-settings |"), ran.stdout)
            with open(os.path.join(work, "m.prom")) as f:
                self.assertIn('snmpcfg_check_device_answering{address="10.0.0.3"} 0\n', f.read())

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
