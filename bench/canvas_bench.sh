#!/usr/bin/env bash
# The canvas benchmark against the application in BUILD_DIR: frame times of a 1,000-node canvas
# panned and dragged beside an empty canvas, and a 1,000-node workflow's opening beside a 10-node
# one. Prints figures; asserts nothing about time.
# Usage: bench/canvas_bench.sh [BUILD_DIR] [opening|frames ...]
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/canvas/main.mjs "$@"
