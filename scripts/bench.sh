#!/usr/bin/env bash
# Runs every benchmark: the native ones built into BUILD_DIR/bench, the benchmark scripts in
# bench/ and the UI's. Each prints its own figures and ratios against a baseline measured in the
# same run; nothing asserts on time. Exits non-zero when a benchmark could not run.
set -uo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
cd "$(dirname "$0")/.."
status=0

for program in "$BUILD_DIR"/bench/*_bench; do
  [[ -x "$program" ]] || continue
  echo "== $(basename "$program") =="
  "$program" || status=1
done

for script in bench/*.sh; do
  [[ -f "$script" ]] || continue
  echo "== $(basename "$script") =="
  bash "$script" "$BUILD_DIR" || status=1
done

if [[ -f ui/package.json ]]; then
  echo "== UI benchmarks =="
  # React as the application runs it: its development build adds checks the application never makes.
  (cd ui && npx vitest bench --run && NODE_ENV=production npx vitest bench --run historyPanel) || status=1
fi

exit $status
