#!/usr/bin/env bash
# scripts/soak.sh [--build asan|tsan|heapcheck] [--load N] [SOAK OPTION...]: plays
# the whole game for an hour or more with tools/soak, every thread running as in
# the game (the window and its key input on an X server of its own at 640x480,
# the render thread, the service and music threads, the sound voices on SDL's
# dummy audio driver unless SDL_AUDIODRIVER names another), and says whether
# anything reported a fault.
#   --build asan       (the default) the sanitized build of the tests, build-test:
#                      AddressSanitizer and UndefinedBehaviorSanitizer;
#   --build tsan       ThreadSanitizer, in build-tsan (as scripts/tsan.sh);
#   --build heapcheck  the game's own build (build/, RelWithDebInfo) with the C
#                      library's heap checks preloaded (libc_malloc_debug,
#                      MALLOC_CHECK_=3, no thread caches, so that every small
#                      free goes through the checked bins) and core dumps on:
#                      a core in the run's folder names the thread and the call.
#   --load N           N busy loops beside the game for the whole run (a loaded
#                      machine: the game runs slower than real time).
# The other options go to tools/soak (see the top of tools/soak/main.cpp):
# --minutes M (60), --rounds R (2), --idle S (60), --slots, --reaction, --clumsy.
# The run's folder (its log, the demo tree, the user folder and any core) is
# build-*/soak-run; the log is printed as it goes. Exit status 0 when the soak
# played everything, the game ended cleanly and nothing was reported.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
kind=asan
load=0
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) kind="$2"; shift 2 ;;
    --load) load="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
"$here/scripts/setup.sh"
jobs="${VT_JOBS:-$(nproc)}"
case "$kind" in
  asan)
    build="$here/build-test"
    "$here/scripts/build-test.sh" soak make-demo-data
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    ;;
  tsan)
    build="$here/build-tsan"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_TSAN=ON -DVT_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target soak make-demo-data
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp}"
    ;;
  heapcheck)
    build="$here/build"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target soak make-demo-data
    ;;
  *) echo "soak.sh: --build is asan, tsan or heapcheck" >&2; exit 2 ;;
esac

run="$build/soak-run"
rm -rf "$run"
mkdir -p "$run/user"
"$build/make-demo-data" "$run/demo" >/dev/null
log="$run/soak.log"

burners=()
stop_burners() {
  for p in "${burners[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap stop_burners EXIT
for _ in $(seq "$load"); do
  (while :; do :; done) &
  burners+=($!)
done

export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export XDG_DATA_HOME="$run/user"
status=0
(
  cd "$run"
  if [ "$kind" = heapcheck ]; then
    ulimit -c unlimited
    export LD_PRELOAD=libc_malloc_debug.so.0 MALLOC_CHECK_=3 GLIBC_TUNABLES=glibc.malloc.tcache_count=0
  fi
  VT_XVFB_SCREEN=640x480x24 exec "$here/scripts/with-xvfb.sh" "$build/soak" "${args[@]}" "$run/demo"
) 2>&1 | tee "$log" || status=$?
stop_burners

if grep -qE "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|WARNING: ThreadSanitizer|^free\(\)|malloc\(\)|corrupted|double free" "$log"; then
  echo "soak.sh: a fault was reported (log: $log)"
  status=1
fi
cores=$(find "$run" -maxdepth 1 -name 'core*' | head -n 1)
if [ -n "$cores" ]; then
  echo "soak.sh: a core was dumped: $cores (gdb $build/soak $cores, then: thread apply all bt)"
  status=1
fi
echo "soak.sh: $kind build, $load busy loops beside it: status $status (log: $log)"
exit "$status"
