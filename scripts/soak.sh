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
#   --build heapcheck  every check of a release build on, in build-heapcheck
#                      (RelWithDebInfo, VT_HEAP_CHECK: the game heap's own
#                      checks): preloaded into the game only, a quarantine of
#                      freed C-heap blocks (scripts/free_quarantine.c: a write
#                      after free by any code, the libraries' included, or a
#                      double free is reported with the stack of the free), and
#                      under it the C library's checked heap (libc_malloc_debug,
#                      MALLOC_CHECK_=3, no thread caches, so that every small
#                      free goes through the checked bins).
#   --load N           N busy loops beside the game for the whole run (a loaded
#                      machine: the game runs slower than real time).
# The other options go to tools/soak (see the top of tools/soak/main.cpp):
# --minutes M (60), --rounds R (2), --idle S (60), --slots, --reaction, --clumsy,
# --fight-frames N, --hang-minutes N (the deadlock watchdog, 5), --hang-at FRAME.
# The run's folder (its log, the demo tree, the user folder, a copy of the soak
# program and any core) is build-*/soak-run; the log is printed as it goes.
# Core dumps are on for every build: the sanitizers, which turn them off as the
# program starts, are told not to (disable_coredump=0; their shadow memory is
# left out of the core), and the soak's deadlock line says whether they are. A core
# lands where /proc/sys/kernel/core_pattern says: a plain name in the folder
# the game runs in (soak-run/demo), a path in its folder; a pattern that pipes
# to a handler is only named (this script never changes the machine's
# pattern). A core found is reported with the gdb command that shows every
# thread's stack, and the next run moves a run folder holding a core aside
# (soak-run.kept-TIME) rather than deleting it. A fatal signal in the game is
# reported as the game reports it, in the log and in crash.txt in the run's user
# folder (soak-run/user/PASUTE/Ve-Torisa), and fails the run. Exit status 0 when the soak
# played everything, the game ended cleanly and nothing was reported; fights
# left unfinished are counted in the status line and do not fail it.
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
    export ASAN_OPTIONS="disable_coredump=0:${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    ;;
  tsan)
    build="$here/build-tsan"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_TSAN=ON -DVT_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target soak make-demo-data
    export TSAN_OPTIONS="disable_coredump=0:${TSAN_OPTIONS:-halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp}"
    ;;
  heapcheck)
    # A folder of its own: build/ is ./run.sh's.
    build="$here/build-heapcheck"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_HEAP_CHECK=ON -DVT_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target soak make-demo-data free_quarantine free_quarantine_test
    # The quarantine must catch a write after free here before it watches the game.
    if ! LD_PRELOAD="$build/free_quarantine.so" "$build/free_quarantine_test" >"$build/free_quarantine_test.log" 2>&1; then
      cat "$build/free_quarantine_test.log"
      echo "soak.sh: the free quarantine does not catch a write after free on this machine" >&2
      exit 1
    fi
    ;;
  *) echo "soak.sh: --build is asan, tsan or heapcheck" >&2; exit 2 ;;
esac

run="$build/soak-run"
# Where a core of the game lands: the pattern's folder, or the folder the game
# runs in (the soak goes into the demo tree); the name starts with the
# pattern's text up to its first %.
pattern="$(cat /proc/sys/kernel/core_pattern 2>/dev/null || echo core)"
core_dir="$run/demo"
core_prefix="${pattern%%%*}"
case "$pattern" in
  \|*)
    core_dir=""
    echo "soak.sh: core dumps go to the handler in /proc/sys/kernel/core_pattern ($pattern), not to a file:" \
         "look there (coredumpctl list, where systemd-coredump takes them); the pattern is left as it is"
    ;;
  /*)
    core_dir="$(dirname "$pattern")"
    core_prefix="$(basename "$core_prefix")"
    ;;
esac
[ -n "$core_prefix" ] || core_prefix=core
find_cores() {
  [ -n "$core_dir" ] && [ -d "$core_dir" ] || return 0
  find "$core_dir" -maxdepth 1 -type f -name "$core_prefix*" -newer "$run/started" 2>/dev/null || true
}
# A core of an earlier run is kept, with its folder (the copy of the program
# it came from, the log), rather than deleted.
if [ -d "$run" ] && [ -n "$(find "$run" -maxdepth 2 -type f -name 'core*' -print -quit)" ]; then
  kept="$run.kept-$(date +%Y%m%d-%H%M%S)"
  mv "$run" "$kept"
  echo "soak.sh: the last run's folder held a core: moved to $kept"
fi
rm -rf "$run"
mkdir -p "$run/user"
touch "$run/started"
"$build/make-demo-data" "$run/demo" >/dev/null
# The program the core will come from, whatever is built after.
cp "$build/soak" "$run/soak"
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
# The checks go into the game alone, not into the X server or the shells.
preload=()
if [ "$kind" = heapcheck ]; then
  preload=(env "LD_PRELOAD=$build/free_quarantine.so libc_malloc_debug.so.0" MALLOC_CHECK_=3
           GLIBC_TUNABLES=glibc.malloc.tcache_count=0)
fi
status=0
(
  cd "$run"
  ulimit -c unlimited 2>/dev/null || echo "soak.sh: core dumps cannot be turned on here (ulimit -c: $(ulimit -Hc))"
  VT_XVFB_SCREEN=640x480x24 exec "$here/scripts/with-xvfb.sh" "${preload[@]}" "$run/soak" "${args[@]}" "$run/demo"
) 2>&1 | tee "$log" || status=$?
stop_burners
[ "$status" -gt 128 ] && echo "soak.sh: the soak ended by signal $((status - 128))"

if grep -qE "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|WARNING: ThreadSanitizer|^free\(\)|malloc\(\)|corrupted|double free|^free_quarantine:|soak: DEADLOCK|^==== .* crashed, " "$log"; then
  echo "soak.sh: a fault was reported (log: $log)"
  status=1
fi
crash="$run/user/PASUTE/Ve-Torisa/crash.txt"
if [ -f "$crash" ]; then
  echo "soak.sh: the game's crash report is in $crash"
  status=1
fi
for core in $(find_cores); do
  echo "soak.sh: a core was dumped: $core; every thread's stack:"
  echo "  gdb $run/soak $core -batch -ex \"thread apply all bt\""
  status=1
done
figures="$(grep -E "^soak: [0-9]+ frames" "$log" | tail -n 1 | sed 's/^soak: //' || true)"
echo "soak.sh: $kind build, $load busy loops beside it: status $status; ${figures:-no figures} (log: $log)"
exit "$status"
