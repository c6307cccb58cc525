#!/usr/bin/env bash
# scripts/idle_cpu.sh FOLDER GAME [offscreen|x11] [SECONDS]: starts GAME in FOLDER
# (which holds data/), leaves it at the title for 15 s (IDLE_SETTLE), then measures it for
# SECONDS (10 by default): the frames shown a second; per thread its share of one
# core, its wake-ups a second (voluntary context switches) and the heap
# allocations it made; then the sum of the game's own threads (all but the GL
# driver's: Mesa's llvmpipe and disk-cache threads) and of the driver's.
#   offscreen (the default): SDL's offscreen video driver, no window system.
#   x11: a real X window; without a DISPLAY the script runs itself again under
#        xvfb-run.
# Audio goes to SDL's dummy driver unless SDL_AUDIODRIVER says otherwise.
set -euo pipefail
export LC_ALL=C
if [ $# -lt 2 ]; then
  echo "usage: $0 FOLDER GAME [offscreen|x11] [SECONDS]" >&2
  exit 2
fi
folder="$(realpath "$1")"
game="$(realpath "$2")"
mode="${3:-offscreen}"
seconds="${4:-10}"
here="$(cd "$(dirname "$0")" && pwd)"

case "$mode" in
offscreen) export SDL_VIDEODRIVER=offscreen ;;
x11)
  unset SDL_VIDEODRIVER
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$folder" "$game" x11 "$seconds"
  fi
  ;;
*)
  echo "$0: mode is offscreen or x11, not $mode" >&2
  exit 2
  ;;
esac
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The per-thread allocation counter, preloaded into the game.
cc -shared -fPIC -O2 -o "$work/thread_allocs.so" "$here/thread_allocs.c"
export XDG_DATA_HOME="$work/user"
mkdir -p "$XDG_DATA_HOME"

cd "$folder"
THREAD_ALLOCS_OUT="$work/allocs" LD_PRELOAD="$work/thread_allocs.so" "$game" >"$work/game.log" 2>&1 &
pid=$!
sleep "${IDLE_SETTLE:-15}"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "$0: the game ended before the measurement" >&2
  cat "$work/game.log" >&2
  exit 1
fi

# tid name cpu-ns voluntary-switches, one line per thread.
snap() {
  for t in /proc/$pid/task/*; do
    local tid name ns cs
    tid=$(basename "$t")
    name=$(tr ' ' _ <"$t/comm")
    ns=$(awk '{print $1}' "$t/schedstat")
    cs=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")
    echo "$tid $name $ns $cs"
  done | sort -k1,1
}

kill -USR1 "$pid"
snap >"$work/a"
t0=$(date +%s.%N)
sleep "$seconds"
snap >"$work/b"
t1=$(date +%s.%N)
kill -USR2 "$pid"
sleep 0.5
touch "$work/allocs"
grep -v '^frames' "$work/allocs" | sort -k1,1 >"$work/allocs.sorted" || true
frames=$(awk '/^frames/ {print $2}' "$work/allocs")

echo "$mode, $seconds s at the title, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v f="${frames:-0}" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "frames shown: %.1f a second\n", f / (t1 - t0) }'
join "$work/a" "$work/b" | join -a 1 -e 0 -o 0,1.2,1.3,1.4,1.6,1.7,2.2 - "$work/allocs.sorted" |
  awk -v t0="$t0" -v t1="$t1" '
    {
      span = t1 - t0
      cpu = ($5 - $3) / 1e9 / span * 100
      wakes = ($6 - $4) / span
      driver = ($2 ~ /^llvmpipe/ || $2 ~ /:disk/)
      if (cpu >= 0.05 || wakes >= 0.5 || $7 > 0)
        printf "  %-8s %-16s %6.2f %%  %7.1f wake-ups/s  %6d allocations%s\n", $1, $2, cpu, wakes, $7, driver ? "  (GL driver)" : ""
      if (driver) { dcpu += cpu; dallocs += $7 } else { ocpu += cpu; oallocs += $7 }
    }
    END {
      printf "game threads: %.2f %% of one core, %d allocations\n", ocpu, oallocs
      printf "GL driver:    %.2f %% of one core, %d allocations\n", dcpu, dallocs
    }'

kill -TERM "$pid"
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the game did not end within 10 s of SIGTERM; killed"
  kill -KILL "$pid"
fi
wait "$pid" && status=0 || status=$?
echo "exit $status"
