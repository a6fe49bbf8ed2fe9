#!/usr/bin/env bash
# Builds the benchmarks in release mode (build-bench/, at most TERVAN_BENCH_JOBS parallel
# jobs, 3 by default: the machine is shared) and runs every benchmark program found under
# build-bench/bench at any depth. Each benchmark prints its figures (and its ratio to the
# peer or floor it is measured against) as counters; every peer comparison checks that
# both sides give the same result and reports an error when they do not. At the end one
# table lists every counter of every benchmark (bench/summary.py), with the seconds each
# program took. Exit status 1 when a program fails or a benchmark reports an error.
# Arguments are passed to every benchmark after --benchmark_min_time=0.1 (each benchmark
# without iterations or a time of its own runs for a tenth of a second), for example
# --benchmark_filter=... or a longer --benchmark_min_time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="$root/build-bench"
source "$root/scripts/ccache.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVAN_BUILD_TESTS=OFF -DTERVAN_BUILD_BENCH=ON
cmake --build "$build" --parallel "${TERVAN_BENCH_JOBS:-3}"
# Benchmarks that draw or make widgets need a platform plugin without a display.
export QT_QPA_PLATFORM=offscreen
results="$build/results"
rm -rf "$results"
mkdir -p "$results"
failed=()
timings=()
start=$(date +%s)
# Only the programs: the build tree also holds bench_*_autogen folders and object files.
mapfile -t programs < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x ! -path '*_autogen*' | sort)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "no benchmark programs under $build/bench" >&2
  exit 1
fi
for b in "${programs[@]}"; do
  name=$(basename "$b")
  echo "=== $name"
  t0=$(date +%s)
  # Each program starts in its own folder, so files it writes beside itself stay apart.
  if ! (cd "$(dirname "$b")" &&
        "$b" --benchmark_min_time=0.1 --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@"); then
    failed+=("$name")
  fi
  timings+=("$name $(($(date +%s) - t0))")
done
echo
echo "=== seconds per program (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors)"
printf '%s\n' "${timings[@]}" | awk '{ printf "%-24s %5d s\n", $1, $2 }'
echo "total $(($(date +%s) - start)) s"
echo
summary=0
python3 "$root/bench/summary.py" "$results"/*.json || summary=$?
if [ "${#failed[@]}" -gt 0 ]; then
  echo "benchmark programs that failed: ${failed[*]}" >&2
  exit 1
fi
exit "$summary"
