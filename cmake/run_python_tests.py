"""Runs unittest names as `python -m unittest -v NAME...` does, and says so
when a test was skipped.

Usage: run_python_tests.py SKIPPED NAME...

Exit code: 1 when a test failed or none ran, SKIPPED when none failed but one
or more were skipped (even if others passed: a test that should have run and
did not is what the caller must see), 0 when every test ran and passed. The
skipped tests are listed at the end with their reasons.
"""

import os
import sys
import unittest


def main(skipped_code, names):
    # As with `python -m`, the modules are found in the working directory.
    sys.path[0] = os.getcwd()
    suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    result = unittest.TextTestRunner(verbosity=2, warnings=None if sys.warnoptions else "default").run(suite)
    if not result.wasSuccessful():
        return 1
    # A setUpClass or setUpModule that skips runs no test and is one skip.
    if result.skipped:
        print("SKIPPED {} of {}:".format(len(result.skipped), max(result.testsRun, len(result.skipped))))
        for test, reason in result.skipped:
            print("  {}: {}".format(test.id(), reason))
        return skipped_code
    if result.testsRun == 0:
        print("no test ran")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(int(sys.argv[1]), sys.argv[2:]))
