#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds every fuzz target with clang-14 and runs each for SECONDS.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-60}"
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVT_FUZZ=ON -DVT_TESTS=OFF -DVT_BENCH=OFF >/dev/null
cmake --build "$here/build-fuzz" -j "$(nproc)"
shopt -s nullglob
for bin in "$here"/build-fuzz/fuzz_*; do
  name="$(basename "$bin")"
  corpus="$here/build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$here/fuzz/seeds/${name#fuzz_}"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "fuzz: $name for ${secs}s"
  "$bin" -max_total_time="$secs" -print_final_stats=0 -close_fd_mask=2 "${args[@]}" >"$here/build-fuzz/$name.log" 2>&1 \
    || { tail -n 40 "$here/build-fuzz/$name.log"; echo "fuzz: $name failed"; exit 1; }
done
