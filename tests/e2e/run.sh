#!/usr/bin/env bash
# End-to-end tests: runs the node test files against the application in BUILD_DIR through
# WebKitWebDriver, several files at once, each on a private X display with openbox
# (PARVEL_E2E_JOBS sets how many; by default the cores, at most 4). Screenshots of failed tests
# go to tests/e2e/artifacts.
set -uo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
cd "$(dirname "$0")"
HERE="$(pwd)"

if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund >/dev/null || exit 1
fi

mkdir -p "$HERE/artifacts"
PARVEL_BUILD_DIR="$BUILD_DIR" exec node "$HERE/support/run_files.mjs" "$HERE"/*.test.mjs
