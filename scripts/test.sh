#!/usr/bin/env bash
# Builds and runs every test twice: the developer build (which also runs the
# built program under Xvfb, installs it and packages it), then a clang build
# with AddressSanitizer and UndefinedBehaviorSanitizer that also runs the
# fuzzers. Both treat warnings as errors; CMakePresets.json holds their settings.
#
# The skipped tests of each build are listed with why. With CI=true, where
# everything is installed, a skip that tests/allowed-skips does not name for
# that build fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

strict=()
if [[ "${CI:-}" == true ]]; then strict=(--strict); fi
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# Most tests spend their time waiting (for a lock to time out, an agent, an X
# server, the screen reader's speech), so twice as many run as there are cores.
jobs=$((2 * $(nproc)))
for preset in dev asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs" --output-junit "$results/$preset.xml"
  scripts/skipped-tests.py "${strict[@]}" "$preset" "$results/$preset.xml" tests/allowed-skips
done
