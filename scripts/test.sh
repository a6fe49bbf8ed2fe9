#!/usr/bin/env bash
# Installs what is missing, builds the whole project once with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (the libraries also carry libFuzzer's coverage, so the same
# objects serve the tests and the fuzz targets), runs every test, then runs every fuzz
# target of that build for 20 seconds.
#
#   TERVAN_TEST_BUILD_DIR   the build folder (default build-test/)
#   CCACHE_DIR              the compiler cache (default ~/.cache/tervan-ccache, outside the
#                           checkout so that a fresh clone reuses the last build's objects)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="${TERVAN_TEST_BUILD_DIR:-$root/build-test}"
source "$root/scripts/ccache.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTERVAN_SANITIZE=ON -DTERVAN_BUILD_TESTS=ON -DTERVAN_BUILD_FUZZ=ON
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 240
# Every fuzz target for 20 seconds, from the objects just built: a reader that crashes,
# leaks or trips a sanitizer on what it has been fed fails the run.
TERVAN_FUZZ_BUILD_DIR="$build" TERVAN_FUZZ_PREBUILT=1 bash "$root/scripts/fuzz.sh" 20
