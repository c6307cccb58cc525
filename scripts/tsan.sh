#!/usr/bin/env bash
# scripts/tsan.sh [SECONDS]: builds the tests and the game with ThreadSanitizer,
# runs every test, then runs the game on the demo tree for SECONDS (default 10)
# and closes its window, whatever the tests gave (a test that failed or ran out
# of time on a slow machine does not keep the game from its run). It prints
# the result of each step; a failed test or a report of the game fails the run.
# Not part of ./test.sh.
# VT_JOBS caps the compile jobs (all cores without it), VT_TEST_JOBS the test
# programs run at once (half the cores without it), so that a run can share the
# machine.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-10}"
"$here/scripts/setup.sh"
build="$here/build-tsan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_TSAN=ON -DVT_BENCH=OFF >/dev/null
cmake --build "$build" -j "${VT_JOBS:-$(nproc)}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Only the system libraries' own reports are left out: see tests/tsan.supp.
export TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp"
tests_status=0
ctest --test-dir "$build" --output-on-failure -j "${VT_TEST_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}" ||
  tests_status=$?
if [ "$tests_status" -eq 0 ]; then
  tests_said="every test passed"
else
  tests_said="CTest failed (status $tests_status: see its list above)"
fi

demo="$build/demo"
rm -rf "$demo"
"$build/make-demo-data" "$demo"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
log="$build/game.tsan.log"
echo "tsan: running the game for ${secs}s"
(cd "$demo" && XDG_DATA_HOME="$home" timeout -s INT --kill-after=20 "$secs" "$build/ve-torisa") >"$log" 2>&1 || status=$?
status="${status:-0}"
reports="$(grep -c "WARNING: ThreadSanitizer" "$log" || true)"
game_failed=1
if [ "$reports" -gt 0 ]; then
  grep -A30 "WARNING: ThreadSanitizer" "$log" | head -n 120
  game_said="the game reported $reports time(s) (log: $log)"
# SIGINT ends the game like closing its window; 124 is timeout's own status after it.
elif [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && [ "$status" -ne 130 ]; then
  tail -n 40 "$log"
  game_said="the game ended with status $status (log: $log)"
else
  game_said="the game ran ${secs}s and reported nothing"
  game_failed=0
fi
echo "tsan: tests: $tests_said"
echo "tsan: game: $game_said"
[ "$tests_status" -eq 0 ] && [ "$game_failed" -eq 0 ]
