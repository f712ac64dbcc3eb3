#!/usr/bin/env bash
# Builds the program and opens the dialog with the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DSNMPCFG_BENCH=OFF >/dev/null
cmake --build build --target snmpcfg
exec build/snmpcfg "$@"
