"""The Debian package that cpack builds: its control fields, its files, and
dependencies that reach a window on X11."""

import glob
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
        run([CPACK, "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.work.name])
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

    def test_holds_the_programs_and_their_manual_pages(self):
        files = {}
        for line in run(["dpkg-deb", "--contents", self.deb]).splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            if not mode.startswith("d"):
                files[path] = (mode, owner)
        pages = {p for p in files if re.fullmatch(r"\./usr/share/man/man1/snmpcfg(-check|-set)?\.1(\.gz)?", p)}
        self.assertEqual(len(pages), 3, files)
        programs = {"./usr/bin/snmpcfg", "./usr/bin/snmpcfg-check", "./usr/bin/snmpcfg-set"}
        self.assertEqual(set(files), programs | pages)
        for program in programs:
            self.assertEqual(files[program], ("-rwxr-xr-x", "root/root"))
        for page in pages:
            self.assertEqual(files[page], ("-rw-r--r--", "root/root"))


if __name__ == "__main__":
    unittest.main()
