#!/usr/bin/env python3
"""Lists the tests that a ctest run skipped, from its JUnit file, with why.

Usage: skipped-tests.py [--strict] PRESET RESULTS.xml ALLOWED

ALLOWED names, one a line, the preset, a test's full ctest name and why that
test is skipped in that build even where everything is installed; `#` starts
a comment. With --strict, a skipped test that ALLOWED does not name for the
preset makes the exit code 1: where every tool is installed, a skip means a
test that should have run did not.
"""

import argparse
import sys
import xml.etree.ElementTree as ElementTree


def allowed_skips(path, preset):
    names = set()
    with open(path) as lines:
        for line in lines:
            fields = line.split("#", 1)[0].split(maxsplit=2)
            if not fields:
                continue
            if len(fields) < 3:
                sys.exit("{}: preset, test and reason expected: {}".format(path, line.strip()))
            if fields[0] == preset:
                names.add(fields[1])
    return names


def reasons(output):
    """The skip reasons a test printed: GoogleTest's line after "Skipped",
    the Python runner's lines after its "SKIPPED n of m:"."""
    lines = output.splitlines()
    found = []
    for at, line in enumerate(lines):
        if line.endswith(": Skipped") and at + 1 < len(lines):
            found.append(lines[at + 1].strip())
        elif line.startswith("SKIPPED "):
            found += [more.strip() for more in lines[at + 1:] if more.startswith("  ")]
    return found


def skipped_tests(results):
    for case in ElementTree.parse(results).getroot().iter("testcase"):
        if case.find("skipped") is not None:
            yield case.get("name"), reasons(case.findtext("system-out") or "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--strict", action="store_true")
    parser.add_argument("preset")
    parser.add_argument("results")
    parser.add_argument("allowed")
    args = parser.parse_args()
    allowed = allowed_skips(args.allowed, args.preset)
    unexpected = 0
    for name, why in skipped_tests(args.results):
        expected = name in allowed
        unexpected += not expected
        print("skipped{}: {}".format(" (may skip in this build)" if expected else "", name))
        for reason in why:
            print("    " + reason)
    if args.strict and unexpected:
        print("{} test(s) of the {} build skipped that must run here; {} names those that may skip"
              .format(unexpected, args.preset, args.allowed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
