#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds every fuzz target with clang-14 and runs each for SECONDS.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-60}"
# A fixed seed makes a short run repeatable (the test script sets one); unset, each run explores anew.
seed_args=()
[ -n "${FUZZ_SEED:-}" ] && seed_args=(-seed="$FUZZ_SEED")
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVT_FUZZ=ON -DVT_TESTS=OFF -DVT_BENCH=OFF >/dev/null
cmake --build "$here/build-fuzz" -j "$(nproc)"
shopt -s nullglob
for bin in "$here"/build-fuzz/fuzz_*; do
  [[ -f "$bin" && -x "$bin" ]] || continue  # the logs sit beside the targets
  name="$(basename "$bin")"
  corpus="$here/build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$here/fuzz/seeds/${name#fuzz_}"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "fuzz: $name for ${secs}s"
  "$bin" -max_total_time="$secs" -print_final_stats=0 -close_fd_mask=2 "${seed_args[@]}" "${args[@]}" >"$here/build-fuzz/$name.log" 2>&1 \
    || { tail -n 40 "$here/build-fuzz/$name.log"; echo "fuzz: $name failed"; exit 1; }
done
