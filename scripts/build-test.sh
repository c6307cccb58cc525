#!/usr/bin/env bash
# scripts/build-test.sh [TARGET...]: configures build-test, the one build that
# serves the tests and the fuzz targets (clang-14, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage hooks in every object of
# the engine, which compiles at -O1), and builds the targets named, or
# everything. ./test.sh and scripts/fuzz.sh build through it; export
# CMAKE_CXX_COMPILER_LAUNCHER=ccache (and the C one) to rebuild faster. It links
# with lld, which links the large sanitizer programs several times faster than
# the default linker. Nothing here runs the benches: they build as one program,
# bench_check, that keeps them compiling (a bench_NAME program still builds when
# named). VT_JOBS caps the compile jobs (all cores without it).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DVT_SANITIZE=ON -DVT_FUZZ=ON \
  -DVT_BENCH_CHECK=ON -DVT_ENGINE_O1=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld-14 >/dev/null
jobs="${VT_JOBS:-$(nproc)}"
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
