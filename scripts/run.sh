#!/usr/bin/env bash
# Installs what is missing, builds the program, prepares the demo data and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="${TERVAN_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVAN_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)" --target tervan tervan_demodata tervan_help
# The program's base folder is the one above its own; the demo data (classifier set and
# the demo region) goes there the first time.
base="$build/src"
[ -f "$base/Demo/region.rag" ] || "$build/tools/demodata/tervan_demodata" "$base"
exec "$build/src/app/tervan" "$@"
