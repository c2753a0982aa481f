#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the clock.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=Release -DORVATIDE_BUILD_TESTS=OFF -DORVATIDE_BUILD_BENCH=OFF

program="$here/build/app/orvatide"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting the clock on a virtual X server (Xvfb)." >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$program"
fi
exec "$program"
