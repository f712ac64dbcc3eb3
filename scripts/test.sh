#!/usr/bin/env bash
# Builds and runs every test twice: the developer build (which also runs the
# built program under Xvfb, installs it and packages it), then a clang build
# with AddressSanitizer and UndefinedBehaviorSanitizer that also runs the
# fuzzers. Both treat warnings as errors; CMakePresets.json holds their settings.
#
# What the tests alone need is installed while the developer build compiles,
# and the sanitizer build compiles while the developer build's tests run,
# which mostly wait (for agents, X servers, the screen reader, file systems).
#
# The skipped tests of each build are listed with why. With CI=true, where
# everything is installed, a skip that tests/allowed-skips does not name for
# that build fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

strict=()
if [[ "${CI:-}" == true ]]; then strict=(--strict); fi
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits for a step started in the background; its output is shown when it failed.
finish() {
  local pid=$1 log=$2 what=$3
  if ! wait "$pid"; then
    cat "$log" >&2
    echo "test.sh: $what failed" >&2
    exit 1
  fi
  cat "$log"
}

scripts/install-deps.sh build sanitize
scripts/install-deps.sh tests >"$work/tests-install.log" 2>&1 &
installing=$!
pids+=("$installing")

cmake --preset dev
cmake --build --preset dev
finish "$installing" "$work/tests-install.log" "installing what the tests need"

cmake --preset asan >"$work/asan-build.log" 2>&1
cmake --build --preset asan >>"$work/asan-build.log" 2>&1 &
building=$!
pids+=("$building")

# Most tests spend their time waiting (for a lock to time out, an agent, an X
# server, the screen reader's speech), so twice as many run as there are cores.
jobs=$((2 * $(nproc)))
ctest --preset dev -j "$jobs" --output-junit "$work/dev.xml"
scripts/skipped-tests.py "${strict[@]}" dev "$work/dev.xml" tests/allowed-skips

finish "$building" "$work/asan-build.log" "the sanitizer build"
ctest --preset asan -j "$jobs" --output-junit "$work/asan.xml"
scripts/skipped-tests.py "${strict[@]}" asan "$work/asan.xml" tests/allowed-skips
