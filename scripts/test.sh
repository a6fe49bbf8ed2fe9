#!/usr/bin/env bash
# Installs what is missing, builds the whole project with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then runs the fuzz targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="${TERVAN_TEST_BUILD_DIR:-$root/build-test}"
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTERVAN_SANITIZE=ON -DTERVAN_BUILD_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 240
# Every fuzz target for 20 seconds: a reader that crashes, leaks or trips a sanitizer
# on what it has been fed fails the run.
bash "$root/scripts/fuzz.sh" 20
