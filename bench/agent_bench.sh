#!/usr/bin/env bash
# The agent benchmark against the application in BUILD_DIR, one part per figure group (each part
# starts its own application). Prints figures beside baselines of the same run; asserts nothing
# about time.
# Usage: bench/agent_bench.sh [BUILD_DIR] [tools|transcript|customModel ...]
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/agent/main.mjs "$@"
