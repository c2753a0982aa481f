#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the clock.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=Release -DORVATIDE_BUILD_TESTS=OFF -DORVATIDE_BUILD_BENCH=OFF

program=""
for candidate in app/orvatide clock/orvatide_clockhost clock/astro/orvatide_sky; do
  if [[ -x "$here/build/$candidate" ]]; then program="$here/build/$candidate"; break; fi
done
if [[ -z "$program" ]]; then
  echo "Nothing to run yet." >&2
  exit 1
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "$program" != *orvatide_sky ]]; then
  echo "No display found: starting the clock on a virtual X server (Xvfb)." >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$program"
fi
exec "$program"
