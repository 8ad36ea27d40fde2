#!/usr/bin/env bash
# End-to-end tests: on a private X display with openbox, runs the node tests against the
# application in BUILD_DIR through WebKitWebDriver, then stops everything it started.
set -uo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
cd "$(dirname "$0")"
HERE="$(pwd)"

if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund >/dev/null || exit 1
fi

mkdir -p "$HERE/artifacts"
PARVEL_BUILD_DIR="$BUILD_DIR" exec "$HERE/../../scripts/with-display.sh" \
  node --test --test-concurrency=1 "$HERE"/*.test.mjs
