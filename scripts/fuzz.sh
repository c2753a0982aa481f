#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang into build-fuzz/ and runs
# each in two steps:
# 1. the large seeds, where a target has them (the map replies: those that
#    geo_reply_seeds writes into build-fuzz/seeds/geo_replies/), each read
#    once under the target's bounds below;
# 2. fuzzing for SECONDS seconds (default 60) from its small seed corpus in
#    tests/fuzz/corpus/<name>/ and the inputs that earlier runs found, so
#    that the time goes to new inputs rather than to loading large ones. A
#    target that made fewer than min_new_runs (below) runs beyond its seeds in that
#    time has not fuzzed, and fails.
# New inputs go to build-fuzz/corpus/<name>/; a failing input (a broken
# property, a crash, an input slower or hungrier than its target's bounds
# below) is left in build-fuzz/crashes/ and ends the script with a non-zero
# status.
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
# each in under half a second, and its process holds under 200 MB (with the small quarantine of freed memory
# below). An input ten times slower, a block of 32 MB, or 320 MB in all
# fails.
default_bounds=(-timeout=10 -rss_limit_mb=4096)
declare -A bounds=(
  [geo_replies]="-timeout=5 -rss_limit_mb=320 -malloc_limit_mb=32 -max_len=1048576"
)
seeds_made="$build/seeds"
rm -rf "$seeds_made/geo_replies"
"$build/tests/fuzz/geo_reply_seeds" "$seeds_made/geo_replies"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/crashes"

# The fewest runs beyond the seeds that count as fuzzing; the slowest target
# makes thousands in ten seconds.
min_new_runs=100

failed=()
for source in "$here"/tests/fuzz/*_fuzz.cpp; do
  target="$(basename "$source" .cpp)"
  name="${target%_fuzz}"
  program="$build/tests/fuzz/$target"
  seeds="$here/tests/fuzz/corpus/$name"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  options=("${default_bounds[@]}")
  [[ -n "${bounds[$name]:-}" ]] && read -r -a options <<<"${bounds[$name]}"
  # Given files rather than folders, libFuzzer reads each once and stops.
  if [[ -d "$seeds_made/$name" ]]; then
    large=("$seeds_made/$name"/*)
    echo "== $target: ${#large[@]} large seeds (${options[*]}) =="
    if ! "$program" "${options[@]}" -artifact_prefix="$build/crashes/$name-" "${large[@]}" \
        >"$build/$name-seeds.log" 2>&1; then
      failed+=("$target (large seeds)")
      tail -n 60 "$build/$name-seeds.log"
      continue
    fi
  fi
  dirs=("$corpus")
  [[ -d "$seeds" ]] && dirs+=("$seeds")
  echo "== $target (${seconds} s; ${options[*]}) =="
  log="$build/$name.log"
  if ! "$program" -max_total_time="$seconds" "${options[@]}" -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$name-" "${dirs[@]}" >"$log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$log"
    continue
  fi
  # The runs of the seeds end at the line "#N INITED" (none when the time
  # ran out before the seeds were read); the final count of runs follows at
  # the end.
  inited="$(sed -n 's/^#\([0-9]*\)[[:space:]]*INITED.*/\1/p' "$log" | head -n 1)"
  runs="$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*\([0-9]*\).*/\1/p' "$log" | tail -n 1)"
  new_runs=0
  [[ -n "$inited" ]] && new_runs=$((${runs:-0} - inited))
  echo "runs: ${runs:-0} in all, $new_runs beyond the seeds (${inited:-not all} read)"
  if ((new_runs < min_new_runs)); then
    echo "$target made only $new_runs runs beyond its seeds (at least $min_new_runs expected)" >&2
    failed+=("$target (no fuzzing)")
  fi
done

if ((${#failed[@]})); then
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
echo "All fuzz targets ran ${seconds} s without a failure."
