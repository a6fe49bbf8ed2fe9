#!/usr/bin/env bash
# Installs what is missing, builds the program, prepares the demo data and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="${TERVAN_BUILD_DIR:-$root/build}"
source "$root/scripts/ccache.sh"
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVAN_BUILD_TESTS=OFF
if [ ! -x "$build/src/app/tervan" ]; then
  echo "Building the program on $jobs cores. The first build, with an empty compiler cache, took"
  echo "13 min 43 s on 2 cores of a quiet machine (469 steps, 27 CPU minutes; the README says how"
  echo "it was measured): more on a busy machine, less on more or faster cores. The status line"
  echo "below shows the steps done of all and the seconds so far; ccache shortens the build for"
  echo "sources it has seen, and later runs rebuild only what changed."
fi
# Ninja's status line: share done, steps done of all steps, seconds since the start.
export NINJA_STATUS="${NINJA_STATUS:-[%p %f/%t %es] }"
cmake --build "$build" --parallel "$jobs" --target tervan tervan_demodata tervan_help
# The program's base folder is the one above its own; the demo data (classifier set and
# the demo region) goes there the first time, with the real SXF sheet beside the project
# converted into Demo/ when it is there (TERVAN_SHARED_DATA names another shared data folder).
base="$build/src"
sheet="${TERVAN_SHARED_DATA:-$root/../shared/data}/sxf/K37007.SXF"
if [ ! -f "$base/Demo/region.rag" ]; then
  if [ -f "$sheet" ]; then
    "$build/tools/demodata/tervan_demodata" "$base" "$sheet"
  else
    "$build/tools/demodata/tervan_demodata" "$base"
  fi
fi
exec "$build/src/app/tervan" "$@"
