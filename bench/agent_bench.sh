#!/usr/bin/env bash
# The agent's benchmarks against the application in BUILD_DIR, on a private X display: each part is
# a section of bench/agent/main.mjs. Prints figures beside a baseline measured in the same run;
# asserts nothing about time.
# Usage: bench/agent_bench.sh [BUILD_DIR] [transcript ...]
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/agent/main.mjs "$@"
