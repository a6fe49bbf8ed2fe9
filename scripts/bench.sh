#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all. Each benchmark prints its
# figures (and its ratio to the peer or floor it is measured against) as counters.
# Arguments are passed to every benchmark (for example --benchmark_filter=...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="$root/build-bench"
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVAN_BUILD_TESTS=OFF -DTERVAN_BUILD_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"
# Benchmarks that draw or make widgets need a platform plugin without a display.
export QT_QPA_PLATFORM=offscreen
failed=()
for b in "$build"/bench/*/bench_*; do
  # Only the programs: the build tree also holds bench_*_autogen folders.
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "=== $(basename "$b")"
  if ! "$b" "$@"; then
    failed+=("$(basename "$b")")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "benchmarks that failed: ${failed[*]}" >&2
  exit 1
fi
