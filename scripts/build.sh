#!/usr/bin/env bash
# Configures and builds the project into a build folder.
# Usage: scripts/build.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$here" -B "$build" "${generator[@]}" "$@"
else
  cmake -S "$here" -B "$build" "$@" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
