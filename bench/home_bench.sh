#!/usr/bin/env bash
# The home view's benchmarks (first draw and a search keystroke with 1,000 projects with covers,
# beside 10 projects) in the application in BUILD_DIR, on a private X display. Prints figures
# against the baseline measured in the same run; asserts nothing about time.
# Usage: bench/home_bench.sh [BUILD_DIR]
set -uo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
cd "$(dirname "$0")/.."

# The end-to-end harness's packages (WebDriver client).
if [[ ! -f tests/e2e/node_modules/.package-lock.json || tests/e2e/package-lock.json -nt tests/e2e/node_modules/.package-lock.json ]]; then
  (cd tests/e2e && npm ci --no-audit --no-fund >/dev/null) || exit 1
fi

PARVEL_BUILD_DIR="$BUILD_DIR" scripts/with-display.sh node bench/home/main.mjs
