#!/usr/bin/env bash
# Runs `make test` (or the stages and test files named, as scripts/test.sh takes them) while other
# processes keep every core this run may use busy for the whole run, to check that the tests hold
# on a busy machine. The cores are those of the run's CPU affinity: under
# `taskset -c 0,1 scripts/test-under-load.sh vitest` both cores 0 and 1 are kept busy.
# Prints how long each stage and the whole run took.
# Usage: scripts/test-under-load.sh [PART ...]
#   LOAD_PER_CORE (default 1): busy processes per core. BUILD_DIR (default build).
set -uo pipefail
cd "$(dirname "$0")/.."
cores="$(nproc)"
per_core="${LOAD_PER_CORE:-1}"
owner=$$
load_pids=()

stop_load() {
  ((${#load_pids[@]})) || return 0
  kill "${load_pids[@]}" 2>/dev/null
  wait "${load_pids[@]}" 2>/dev/null
  load_pids=()
}
trap stop_load EXIT
trap 'stop_load; exit 130' INT
trap 'stop_load; exit 143' TERM

# Each load process spins on the CPU and ends by itself should this script be killed outright.
for ((i = 0; i < cores * per_core; i++)); do
  (
    trap - INT TERM EXIT
    while kill -0 "$owner" 2>/dev/null; do
      for ((n = 0; n < 200000; n++)); do :; done
    done
  ) &
  load_pids+=($!)
done
echo "== under load: ${#load_pids[@]} busy processes on $cores cores =="

started=$SECONDS
make --no-print-directory test BUILD_DIR="${BUILD_DIR:-build}" PARTS="$*"
status=$?
elapsed=$((SECONDS - started))
stop_load
echo "== under load ($cores cores, $per_core busy processes each): $((elapsed / 60)) min $((elapsed % 60)) s, exit $status =="
exit $status
