#!/usr/bin/env bash
# A trivial custom model against a loopback service, beside the bare HTTP probe, in the application
# in BUILD_DIR on a private X display. Prints figures; asserts nothing about time.
# Usage: bench/custom_model_bench.sh [BUILD_DIR]
set -uo pipefail
BUILD_DIR="${1:-build}"
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/agent/customModel.mjs
