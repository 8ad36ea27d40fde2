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

# Xvfb writes the display number to fd 3 once it accepts connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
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
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done

"$@"
