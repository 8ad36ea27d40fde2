#!/usr/bin/env bash
# The shell's benchmarks (bridge round trip, 20 MB bytes argument, start-up to first paint) on a
# private X display, against the application in BUILD_DIR. Prints figures and ratios against
# baselines measured in the same run; asserts nothing about time.
# Usage: bench/shell_bench.sh [BUILD_DIR] [bridge|bytes|startup ...]
set -uo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
shift || true
cd "$(dirname "$0")/.."

# The UI's packages too: TypeScript compiles the bridge client.
[[ -d ui/node_modules/typescript ]] || { echo "ui/node_modules is missing: build first (scripts/build.sh)" >&2; exit 1; }

exec bash bench/support/webdriver_bench.sh "$BUILD_DIR" bench/shell/main.mjs "$@"
