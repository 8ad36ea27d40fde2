#!/usr/bin/env bash
# The home view's benchmarks (first draw and a search keystroke with 1,000 projects with covers,
# beside 10 projects) in the application in BUILD_DIR, on a private X display. Prints figures
# against the baseline measured in the same run; asserts nothing about time.
# Usage: bench/home_bench.sh [BUILD_DIR] [draw|key ...]
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/home/main.mjs "$@"
