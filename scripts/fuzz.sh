#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang into build-fuzz/ and runs
# each for SECONDS seconds (default 60), starting from its seed corpus in
# tests/fuzz/corpus/<name>/. New inputs go to build-fuzz/corpus/<name>/;
# a failing input is left in build-fuzz/crashes/ and ends the script with a
# non-zero status.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$here/build-fuzz"

CC=clang CXX=clang++ bash "$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVATIDE_BUILD_FUZZERS=ON -DORVATIDE_BUILD_TESTS=OFF -DORVATIDE_BUILD_BENCH=OFF

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/crashes"

failed=()
for source in "$here"/tests/fuzz/*_fuzz.cpp; do
  target="$(basename "$source" .cpp)"
  name="${target%_fuzz}"
  program="$build/tests/fuzz/$target"
  seeds="$here/tests/fuzz/corpus/$name"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  dirs=("$corpus")
  [[ -d "$seeds" ]] && dirs+=("$seeds")
  echo "== $target (${seconds} s) =="
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$name-" "${dirs[@]}" >"$build/$name.log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$build/$name.log"
  else
    grep -E '^(Done|stat::number_of_executed_units)' "$build/$name.log" || true
  fi
done

if ((${#failed[@]})); then
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
echo "All fuzz targets ran ${seconds} s without a failure."
