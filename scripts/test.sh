#!/usr/bin/env bash
# Builds and runs every test twice: the developer build (which also runs the
# built program under Xvfb, installs it and packages it), then a clang build
# with AddressSanitizer and UndefinedBehaviorSanitizer that also runs the
# fuzzers. Both treat warnings as errors; CMakePresets.json holds their settings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
for preset in dev asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
done
