#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for SECONDS (default 60),
# a few at a time. Fails when any target finds an input that crashes, leaks, runs out
# of memory or time, or trips a sanitizer; such inputs are kept in build-fuzz/findings/.
# The corpus of each target grows in fuzz/corpus/<name>/ (its initial inputs are
# written by the target itself).
#
#   scripts/fuzz.sh [SECONDS]
#   TERVAN_FUZZ_JOBS=N        targets run at once (default: one per processor)
#   TERVAN_FUZZ_BUILD_DIR=D   the build folder (default build-fuzz/)
#   TERVAN_FUZZ_PREBUILT=1    D is a fuzz build that is already up to date (scripts/test.sh
#                             builds the tests and the fuzz targets in one tree): run only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-60}"
build="${TERVAN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
source "$root/scripts/ccache.sh"

if [ "${TERVAN_FUZZ_PREBUILT:-0}" != 1 ]; then
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found (scripts/deps.sh installs it); the fuzz targets are not run"
    exit 0
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTERVAN_BUILD_FUZZ=ON -DTERVAN_BUILD_TESTS=OFF -DTERVAN_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target tervan_fuzzers --parallel "$(nproc)"
fi
[ -f "$build/fuzzers.txt" ] || { echo "fuzz: $build holds no fuzz build"; exit 1; }

jobs="${TERVAN_FUZZ_JOBS:-$(nproc)}"
(( jobs >= 1 )) || jobs=1
mkdir -p "$build/findings" "$build/logs"
export QT_QPA_PLATFORM=offscreen
# A finding stops the target at once and leaves the input as build-fuzz/findings/<target>-...
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_one() {
  local name=$1
  local corpus="$root/fuzz/corpus/$name"
  mkdir -p "$corpus"
  if "$build/fuzz/$name" "$corpus" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
       -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
       >"$build/logs/$name.log" 2>&1; then
    echo "fuzz: $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$') runs, nothing found"
  else
    echo "fuzz: $name: FOUND (log: $build/logs/$name.log)"
    grep -m1 -E 'ERROR|runtime error|SUMMARY|Test unit written' "$build/logs/$name.log" || true
    return 1
  fi
}

# The Shapefile targets start from layers that GDAL and shapelib write.
if command -v ogr2ogr >/dev/null 2>&1 && command -v shpcreate >/dev/null 2>&1; then
  bash "$root/fuzz/corpus_shape.sh" || echo "fuzz: the Shapefile corpus could not be written"
fi

failed=0
running=0
pids=()
names=()
while read -r name; do
  [ -n "$name" ] || continue
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  running=$((running + 1))
  if (( running >= jobs )); then
    wait -n || failed=1
    running=$((running - 1))
  fi
done <"$build/fuzzers.txt"
while (( running > 0 )); do
  wait -n || failed=1
  running=$((running - 1))
done
if (( failed )); then
  echo "fuzz: findings; see $build/findings/"
  exit 1
fi
echo "fuzz: ${#names[@]} targets, ${seconds} s each, nothing found"
