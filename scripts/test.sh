#!/usr/bin/env bash
# Builds (if needed) and runs every test: a short run of each fuzz target, then the GoogleTest
# suites under ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
fuzz/run.sh "${KESTREL_FUZZ_SECONDS:-3}"
ctest --preset release
