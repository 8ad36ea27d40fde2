#!/usr/bin/env bash
# End-to-end tests: runs the node test files against the application in BUILD_DIR through
# WebKitWebDriver, several files at once, each on a private X display with openbox
# (PARVEL_E2E_JOBS sets how many; by default the cores, at most 4). Screenshots of failed tests
# go to tests/e2e/artifacts.
# Usage: tests/e2e/run.sh [BUILD_DIR [FILE ...]]
set -uo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
shift || true
# Files named after the build folder run alone; without names every file runs.
FILES=()
for file in "$@"; do FILES+=("$(cd "$(dirname "$file")" && pwd)/$(basename "$file")"); done
cd "$(dirname "$0")"
HERE="$(pwd)"

# The tests' packages and those of the backend stand-in they start.
../../scripts/npm-install.sh . ../fakes/backend-service >/dev/null || exit 1

mkdir -p "$HERE/artifacts"
[[ ${#FILES[@]} -gt 0 ]] || FILES=("$HERE"/*.test.mjs)
PARVEL_BUILD_DIR="$BUILD_DIR" exec node "$HERE/support/run_files.mjs" "${FILES[@]}"
