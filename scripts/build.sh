#!/usr/bin/env bash
# Installs what is missing, configures once and builds the optimised tree (build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
[[ -f build/release/build.ninja ]] || cmake --preset release >/dev/null
cmake --build --preset release
