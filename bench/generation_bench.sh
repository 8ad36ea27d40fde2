#!/usr/bin/env bash
# The generation benchmark against the application in BUILD_DIR and the backend stand-in: frame
# times of a 200-node canvas panned while each node's task pushes progress every second, beside the
# same canvas without tasks. Prints figures; asserts nothing about time.
# Usage: bench/generation_bench.sh [BUILD_DIR]
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
# The stand-in's packages, besides the end-to-end harness's that the runner installs.
"$(dirname "$0")/../scripts/npm-install.sh" "$(dirname "$0")/../tests/fakes/backend-service" >/dev/null || exit 1
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/generation/main.mjs "$@"
