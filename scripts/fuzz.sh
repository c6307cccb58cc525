#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds every fuzz target (in build-test, the build
# the tests use: scripts/build-test.sh) and runs each for SECONDS.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-60}"
# A fixed seed makes a short run repeatable (the test script sets one); unset, each run explores anew.
seed_args=()
[ -n "${FUZZ_SEED:-}" ] && seed_args=(-seed="$FUZZ_SEED")
targets=()
for src in "$here"/fuzz/*.cpp; do
  targets+=("fuzz_$(basename "$src" .cpp)")
done
"$here/scripts/build-test.sh" "${targets[@]}"
build="$here/build-test"
for name in "${targets[@]}"; do
  bin="$build/$name"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="$here/fuzz/seeds/${name#fuzz_}"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "fuzz: $name for ${secs}s"
  "$bin" -max_total_time="$secs" -print_final_stats=0 -close_fd_mask=2 "${seed_args[@]}" "${args[@]}" >"$build/$name.log" 2>&1 \
    || { tail -n 40 "$build/$name.log"; echo "fuzz: $name failed"; exit 1; }
done
