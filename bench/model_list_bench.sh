#!/usr/bin/env bash
# The model list benchmark against the application in BUILD_DIR and the backend stand-in: opening
# and scrolling an image node's model list of 674 models beside the list of one model, in the same
# run. Prints figures and their ratios; asserts nothing about time.
# Usage: bench/model_list_bench.sh [BUILD_DIR]
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
"$(dirname "$0")/../scripts/npm-install.sh" "$(dirname "$0")/../tests/fakes/backend-service" >/dev/null || exit 1
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/generation/model_list.mjs "$@"
