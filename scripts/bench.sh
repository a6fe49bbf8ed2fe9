#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="$root/build-bench"
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVAN_BUILD_TESTS=OFF -DTERVAN_BUILD_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"
for b in "$build"/bench/*/bench_*; do
  [ -x "$b" ] && "$b" "$@"
done
