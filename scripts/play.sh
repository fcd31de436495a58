#!/usr/bin/env bash
# Builds (if needed) and plays. Until the renderer lands the game runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
# Until the renderer lands there is no window: a plain start plays headless.
[[ $# -eq 0 ]] && set -- --headless
exec build/release/src/kestrel "$@"
