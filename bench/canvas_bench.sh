#!/usr/bin/env bash
# The canvas benchmark on a private X display, against the application in BUILD_DIR: frame times of
# a 1,000-node canvas panned and dragged beside an empty canvas, and a 1,000-node workflow's opening
# beside a 10-node one. Prints figures; asserts nothing about time.
# Usage: bench/canvas_bench.sh [BUILD_DIR] [opening|frames ...]
set -uo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
shift || true
cd "$(dirname "$0")/.."

# The end-to-end harness's packages (WebDriver client).
if [[ ! -f tests/e2e/node_modules/.package-lock.json || tests/e2e/package-lock.json -nt tests/e2e/node_modules/.package-lock.json ]]; then
  (cd tests/e2e && npm ci --no-audit --no-fund >/dev/null) || exit 1
fi

PARVEL_BUILD_DIR="$BUILD_DIR" scripts/with-display.sh node bench/canvas/main.mjs "$@"
