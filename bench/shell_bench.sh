#!/usr/bin/env bash
# The shell's benchmarks (bridge round trip, 20 MB bytes argument, start-up to first paint) on a
# private X display, against the application in BUILD_DIR. Prints figures and ratios against
# baselines measured in the same run; asserts nothing about time.
# Usage: bench/shell_bench.sh [BUILD_DIR] [bridge|bytes|startup ...]
set -uo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
shift || true
cd "$(dirname "$0")/.."

# The end-to-end harness's packages (WebDriver client) and the UI's (TypeScript for the bridge client).
if [[ ! -f tests/e2e/node_modules/.package-lock.json || tests/e2e/package-lock.json -nt tests/e2e/node_modules/.package-lock.json ]]; then
  (cd tests/e2e && npm ci --no-audit --no-fund >/dev/null) || exit 1
fi
[[ -d ui/node_modules/typescript ]] || { echo "ui/node_modules is missing: build first (scripts/build.sh)" >&2; exit 1; }

PARVEL_BUILD_DIR="$BUILD_DIR" scripts/with-display.sh node bench/shell/main.mjs "$@"
