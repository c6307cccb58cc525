#!/usr/bin/env bash
# ./test.sh: set up, build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
jobs="$(nproc)"
cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON >/dev/null
cmake --build "$here/build-test" -j "$jobs"
# Headless unless the caller chose a driver.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The fuzz targets are built with clang and run briefly over their seeds, so they keep compiling and running.
FUZZ_SEED=1 "$here/scripts/fuzz.sh" 5
ctest --test-dir "$here/build-test" --output-on-failure -j "$jobs"
