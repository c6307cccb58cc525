#!/usr/bin/env bash
# ./test.sh: set up, check the include layering, build once with clang-14 and the
# sanitizers (the same objects serve the tests and the fuzz targets), run each
# fuzz target briefly over its seeds, then every test program whole, in a
# shuffled order.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
jobs="$(nproc)"
"$here/scripts/layers.sh" -q
"$here/scripts/build-test.sh"
# Headless unless the caller chose a driver.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# A fixed seed makes the short runs repeatable.
FUZZ_SEED=1 "$here/scripts/fuzz.sh" 5
ctest --test-dir "$here/build-test" --output-on-failure -j "$jobs"
