#!/usr/bin/env bash
# Builds (if needed) and plays. Until the renderer lands the game runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
exec build/release/src/kestrel "$@"
