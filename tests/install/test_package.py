"""The Debian package that cpack builds: its control fields, its files,
dependencies that reach a window on X11, and lintian's verdict."""

import glob
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("SNMPCFG_BUILD_DIR", "")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")
VERSION = os.environ.get("SNMPCFG_VERSION", "")
XCB_PLUGIN = "*/qt6/plugins/platforms/libqxcb.so"


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError("{} failed ({}):\n{}{}".format(
            " ".join(command), result.returncode, result.stdout, result.stderr))
    return result.stdout


def package_names(relation):
    """The package names in a Depends field, alternatives included."""
    return {re.split(r"[\s(:]", choice.strip(), maxsplit=1)[0]
            for entry in relation.split(",") for choice in entry.split("|") if choice.strip()}


def owner_of(pattern):
    """The installed package that holds a file, or None."""
    result = subprocess.run(["dpkg-query", "--search", pattern], capture_output=True, text=True)
    if result.returncode != 0 or not result.stdout:
        return None
    return result.stdout.split(":", 1)[0]


@unittest.skipUnless(BUILD and shutil.which("dpkg-deb"), "needs SNMPCFG_BUILD_DIR and dpkg-deb")
class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        # Built under a umask that takes bits off the folders that cpack
        # makes, the package must still hold them with Debian's modes.
        umask = os.umask(0o027)
        try:
            run([CPACK, "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.work.name])
        finally:
            os.umask(umask)
        packages = glob.glob(os.path.join(cls.work.name, "*.deb"))
        assert len(packages) == 1, packages
        cls.deb = packages[0]

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name]).strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "snmpcfg")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Section"), "net")
        self.assertEqual(self.field("Architecture"), run(["dpkg", "--print-architecture"]).strip())
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
        self.assertRegex(self.field("Description"), r"^\S.*\n \S")

    def test_depends_reach_a_window_on_x11(self):
        depends = package_names(self.field("Depends"))
        for needed in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libxcb1", "libsnmp40"):
            self.assertIn(needed, depends)
        plugin_package = owner_of(XCB_PLUGIN)
        if plugin_package is None:
            self.skipTest("the X11 platform plugin comes from no installed package")
        self.assertIn(plugin_package, depends, "nothing installs the X11 platform plugin")

    def contents(self):
        """Path: (mode, owner) of each file and folder in the package."""
        entries = {}
        for line in run(["dpkg-deb", "--contents", self.deb]).splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            entries[path.split(" -> ")[0].rstrip("/")] = (mode, owner)
        return entries

    def test_holds_the_programs_their_manual_pages_and_documents(self):
        entries = self.contents()
        files = {path: entry for path, entry in entries.items() if entry[0].startswith("-")}
        self.assertEqual(set(files), {"./usr/bin/snmpcfg", "./usr/bin/snmpcfg-check", "./usr/bin/snmpcfg-set",
                                      "./usr/share/man/man1/snmpcfg.1.gz",
                                      "./usr/share/man/man1/snmpcfg-check.1.gz",
                                      "./usr/share/man/man1/snmpcfg-set.1.gz",
                                      "./usr/share/doc/snmpcfg/copyright",
                                      "./usr/share/doc/snmpcfg/changelog.gz",
                                      "./usr/share/bash-completion/completions/snmpcfg-check",
                                      "./usr/lib/systemd/system/snmpcfg-check.service",
                                      "./usr/lib/systemd/system/snmpcfg-check.timer",
                                      "./etc/default/snmpcfg-check"})
        links = {path: entry for path, entry in entries.items() if entry[0].startswith("l")}
        self.assertEqual(self.links(), {
            "./usr/share/bash-completion/completions/snmpcfg-set": "snmpcfg-check",
            "./usr/lib/nagios/plugins/check_snmpcfg": "../../../bin/snmpcfg-check"})
        for path, (mode, owner) in entries.items():
            with self.subTest(path=path):
                self.assertEqual(owner, "root/root")
                if path in links:
                    continue
                executable = mode.startswith("d") or path.startswith("./usr/bin/")
                self.assertEqual(mode[1:], "rwxr-xr-x" if executable else "rw-r--r--")

    def links(self):
        """Path: target of each symbolic link in the package."""
        found = {}
        for line in run(["dpkg-deb", "--contents", self.deb]).splitlines():
            if line.startswith("l"):
                path, target = line.split(None, 5)[5].split(" -> ")
                found[path] = target
        return found

    def test_the_settings_of_the_timer_are_a_conffile(self):
        with tempfile.TemporaryDirectory() as control:
            run(["dpkg-deb", "--control", self.deb, control])
            with open(os.path.join(control, "conffiles")) as f:
                self.assertEqual(f.read().split(), ["/etc/default/snmpcfg-check"])

    def test_changelog_names_the_packages_version(self):
        with tempfile.TemporaryDirectory() as root:
            run(["dpkg-deb", "--extract", self.deb, root])
            changelog = os.path.join(root, "usr", "share", "doc", "snmpcfg", "changelog")
            with gzip.open(changelog + ".gz") as packed, open(changelog, "wb") as plain:
                plain.write(packed.read())
            version = run(["dpkg-parsechangelog", "--file", changelog, "--show-field", "Version"])
        self.assertEqual(version.strip(), VERSION)

    @unittest.skipUnless(shutil.which("lintian"), "needs lintian")
    def test_lintian_finds_no_error_or_warning(self):
        # lintian exits 0 with warnings; its E: and W: lines are what count.
        result = subprocess.run(["lintian", "--no-tag-display-limit", self.deb],
                                capture_output=True, text=True)
        faults = [line for line in result.stdout.splitlines() if line.startswith(("E:", "W:"))]
        self.assertEqual(faults, [], result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

if __name__ == "__main__":
    unittest.main()
