#!/usr/bin/env bash
# Runs a benchmark that drives the application through WebKitWebDriver (node script, then its
# arguments) on a private X display, against the application in BUILD_DIR, with the end-to-end
# harness's packages installed first.
# Usage: bench/support/webdriver_bench.sh BUILD_DIR SCRIPT [ARGS ...]
set -uo pipefail
BUILD_DIR="$(cd "$1" && pwd)"
SCRIPT="$2"
shift 2
cd "$(dirname "$0")/../.."

if [[ ! -f tests/e2e/node_modules/.package-lock.json || tests/e2e/package-lock.json -nt tests/e2e/node_modules/.package-lock.json ]]; then
  (cd tests/e2e && npm ci --no-audit --no-fund >/dev/null) || exit 1
fi

PARVEL_BUILD_DIR="$BUILD_DIR" scripts/with-display.sh node "$SCRIPT" "$@"
