#!/usr/bin/env bash
# scripts/make-pictures.sh: remakes the pictures of docs/pictures/ (shown by
# README.md and docs/demo-world.md) from a fresh demo tree, with field-shot, so
# that they show what the engine draws today. Each picture is one frame of a
# field-shot run, its colours reduced by pngquant to keep the file small.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
if ! command -v pngquant >/dev/null; then
  echo "make-pictures: installing pngquant"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends pngquant
fi
# The build ./run.sh makes, with the tools beside the game.
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_BENCH=OFF >/dev/null
cmake --build "$here/build" --target field-shot make-demo-data

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$here/build/make-demo-data" "$work/demo" >/dev/null
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The title's start-up check reads and writes the user folder: a fresh one.
export XDG_DATA_HOME="$work/user"
out="$here/docs/pictures"
mkdir -p "$out"

# picture NAME FRAME FIELD-SHOT-ARGUMENTS...: frame FRAME of the run, whose
# arguments are field-shot's less the tree and the frame counts, which follow
# the start (--start WHAT, --start guardian N, --start fighter N, or FIELD ROOM
# SCREEN).
picture() {
  local name=$1 frame=$2
  shift 2
  local start=()
  if [ "$1" = "--start" ]; then
    start=("$1" "$2")
    shift 2
    case "${start[1]}" in guardian|fighter) start+=("$1"); shift ;; esac
  else
    local where=("$1" "$2" "$3")
    shift 3
  fi
  "$here/build/field-shot" "${start[@]}" "$work/demo" ${where[@]+"${where[@]}"} "$frame" "$frame" "$work/$name" "$@" \
    >"$work/$name.log" 2>&1 || { tail -n 20 "$work/$name.log"; echo "make-pictures: $name failed"; exit 1; }
  local shot
  shot="$work/$(printf '%s_%04d.png' "$name" "$frame")"
  pngquant --force --strip --quality=50-90 --output "$out/$name.png" "$shot"
  echo "make-pictures: $out/$name.png ($(stat -c %s "$out/$name.png") bytes)"
}

# The title with its menu, the attract sequence skipped by a key.
picture title 600 --start check 30:,1:jump,569:
# The courtyard's start screen, where a new game begins: at frame 120, when
# the shine of the items on it (a white added to them and taken away again,
# all in step, every 40 frames) is near its lowest; at frame 60 it was near its
# top, and half of them showed as blank white squares.
picture courtyard 120 1 2 1
# The crossroads: its ten doorways and the four items over them.
picture crossroads 120 15 0 0
# The menu's item page, with a weapon, a sub-weapon and a piece to show.
picture menu 60 1 2 1 1:give-3+give-88+equip-85+give-19+give-8,4:,1:menu,54:
# A roster room entered, its caption banner up: the gozu and mezu pair.
picture roster 40 8 0 1
# Each guardian fought by the key-driven fighter (from hall room 10, by keys
# alone), in a frame that shows a blow of the player's own landing: the
# guardian in its hit flash (the flyer of slot 12 bursting), the player beside
# it mid-swing. The fight plays the same every run, but a change to the fighter
# or to a guardian moves its blows: look at each picture after one and pick the
# frame anew (with FIELD_SHOT_NO_PICTURES=1 a fighter run prints every frame's
# line in seconds; where it shows the guardian's life, the frames just after
# a drop show the flash).
picture guardian0 175 --start fighter 0
picture guardian1 525 --start fighter 1
picture guardian2 1340 --start fighter 2
picture guardian3 820 --start fighter 3
picture guardian4 1650 --start fighter 4
picture guardian5 840 --start fighter 5
picture guardian6 3260 --start fighter 6
picture guardian7 425 --start fighter 7
picture guardian8 2660 --start fighter 8
picture guardian9 385 --start fighter 9
picture guardian12 5755 --start fighter 12
# The ending's staff roll.
FIELD_SHOT_PLAY_TIME=5025000 picture ending 2700 --start ending
