#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang into build-fuzz/ and runs
# each for SECONDS seconds (default 60), starting from its seed corpus in
# tests/fuzz/corpus/<name>/ and, for the map replies, from the large seeds
# that geo_reply_seeds writes into build-fuzz/seeds/geo_replies/. New inputs
# go to build-fuzz/corpus/<name>/; a failing input (a broken property, a
# crash, an input slower or hungrier than its target's bounds below) is left
# in build-fuzz/crashes/ and ends the script with a non-zero status.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$here/build-fuzz"

CC=clang CXX=clang++ bash "$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVATIDE_BUILD_FUZZERS=ON -DORVATIDE_BUILD_TESTS=OFF -DORVATIDE_BUILD_BENCH=OFF

# The bounds of each target's inputs: the time one input may take, the
# memory the process may hold, the longest input. The map replies are read
# whole up to the fetch limit (MaxReplyBytes, 1 MiB). The program reads the
# worst of them in well under a second and about 11 MB, none allocated at
# once beyond a few (bench_replies); under the sanitizers the target reads
# each in under half a second, and its process, its corpus of large inputs
# included, holds under 200 MB (with the small quarantine of freed memory
# below). An input ten times slower, a block of 32 MB, or 320 MB in all
# fails.
default_bounds=(-timeout=10 -rss_limit_mb=4096)
declare -A bounds=(
  [geo_replies]="-timeout=5 -rss_limit_mb=320 -malloc_limit_mb=32 -max_len=1048576"
)
seeds_made="$build/seeds"
"$build/tests/fuzz/geo_reply_seeds" "$seeds_made/geo_replies"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:quarantine_size_mb=16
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
  [[ -d "$seeds_made/$name" ]] && dirs+=("$seeds_made/$name")
  options=("${default_bounds[@]}")
  [[ -n "${bounds[$name]:-}" ]] && read -r -a options <<<"${bounds[$name]}"
  echo "== $target (${seconds} s; ${options[*]}) =="
  if ! "$program" -max_total_time="$seconds" "${options[@]}" -print_final_stats=1 \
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
