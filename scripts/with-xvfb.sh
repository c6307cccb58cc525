#!/usr/bin/env bash
# scripts/with-xvfb.sh COMMAND [ARG...]: runs COMMAND against an X server of its
# own, an Xvfb with one 1024x768 screen of 24 bits (VT_XVFB_SCREEN, as Xvfb's
# -screen takes it, sets another), and stops the server after.
# The server picks a free display itself (-displayfd), so runs side by side, and
# other people's servers, never take each other's. SDL_VIDEODRIVER is unset for
# COMMAND, so SDL takes the X server. Where no Xvfb can start, COMMAND still runs,
# without a DISPLAY and with VT_NO_X_SERVER saying why: the cases that need a
# server skip and print that reason.
set -uo pipefail
unset SDL_VIDEODRIVER
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! command -v Xvfb >/dev/null 2>&1; then
  export VT_NO_X_SERVER="Xvfb is not installed (scripts/setup.sh installs it)"
else
  # Xvfb writes the display's number to descriptor 3 once it takes connections.
  # -noreset: the server would start afresh whenever its last client left (a
  # test closing its window), and refuse the next test's connection meanwhile.
  Xvfb -displayfd 3 -screen 0 "${VT_XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$work/display" ]; then
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset VT_NO_X_SERVER
  else
    export VT_NO_X_SERVER="Xvfb did not start within 10 s: $(tail -n 1 "$work/xvfb.log" 2>/dev/null)"
  fi
fi
if [ -n "${VT_NO_X_SERVER:-}" ]; then
  unset DISPLAY
  echo "with-xvfb: $VT_NO_X_SERVER" >&2
fi
"$@"
