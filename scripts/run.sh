#!/usr/bin/env bash
# Builds the program in the developer build folder and opens the dialog with
# the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset dev >/dev/null
cmake --build --preset dev --target snmpcfg
exec build/snmpcfg "$@"
