#!/usr/bin/env bash
# Builds (if needed) and runs every test: the GoogleTest suites under ctest, then a short run of
# each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --preset release
if [[ -x fuzz/run.sh ]]; then
  fuzz/run.sh "${KESTREL_FUZZ_SECONDS:-3}"
fi
