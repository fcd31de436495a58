#!/usr/bin/env bash
# Builds (if needed) and plays: the game in its window, or headless where there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
if [[ $# -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" ]]; then
  echo "play: no display here; running headless (Ctrl-C quits)" >&2
  set -- --headless
fi
exec build/release/src/kestrel "$@"
