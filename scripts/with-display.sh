#!/usr/bin/env bash
# Runs a command on a private X display: starts Xvfb on a free display number with openbox as the
# window manager, runs the command with DISPLAY set, then stops both. Exits with the command's status.
# Xvfb picks the number itself (-displayfd) and takes it with its lock file, so runs started at the
# same moment never meet on one display.
set -uo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }

pids=()
number_file="$(mktemp)"
cleanup() {
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null; wait "${pids[$i]}" 2>/dev/null; done
  rm -f "$number_file"
}
trap cleanup EXIT

# Xvfb writes the display number to fd 3 once it accepts connections. Without -noreset it resets
# whenever its last client leaves, and a window manager connecting meanwhile loses its display.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
pids+=($!)
number=""
for _ in $(seq 200); do
  read -r number <"$number_file" 2>/dev/null
  [[ "$number" =~ ^[0-9]+$ ]] && break
  kill -0 "${pids[0]}" 2>/dev/null || break
  number=""
  sleep 0.05
done
[[ -n "$number" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
# The window manager can take many seconds to come up on a busy machine, and tests of maximising
# or of window titles fail without it: wait for it (starting it again should it end), or give up.
# (Before the atom exists xprop answers "no such atom on any window": only a window id counts.)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id #"; }
wm_pid=""
for _ in $(seq 1200); do
  if [[ -z "$wm_pid" ]] || ! kill -0 "$wm_pid" 2>/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    pids+=("$wm_pid")
  fi
  wm_ready && break
  sleep 0.05
done
wm_ready || { echo "no window manager on $DISPLAY after 60 s" >&2; exit 1; }

"$@"
