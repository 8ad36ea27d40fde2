#!/usr/bin/env bash
# The media memory benchmark against the application in BUILD_DIR: the media canvas benchmark's
# workflow opened, every media node shown in detail at zoom 1, back at the opening view, fitted;
# the resident memory of the application's processes at each moment beside an empty workflow taken
# through the same steps; then a clip opened in the player and closed 20 times, a workflow of
# audio nodes each shown and played once, the asset library's video tab scrolled through, its last
# tiles played on hover, and closed, and 30 clips each played about a second. Prints figures; asserts nothing.
# Usage: bench/media_memory_bench.sh [BUILD_DIR [PARTS]]  (PARTS: canvas,player,audio,library,played by default)
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/media_memory/main.mjs "$@"
