#!/usr/bin/env bash
# The media canvas benchmark against the application in BUILD_DIR: a workflow of 200 large pictures
# and 50 full-HD clips made with ffmpeg, panned at its opening zoom and at zoom 1 beside an empty
# canvas, what it loads at the opening zoom, and a 2-hour audio's waveform drawn from the native
# cache. Prints figures; asserts nothing about time.
# Usage: bench/media_canvas_bench.sh [BUILD_DIR]
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/media_canvas/main.mjs "$@"
