#!/usr/bin/env bash
# Typing into a stored text near the editing limit (2 million units of CJK) open in a text node, in
# the application in BUILD_DIR on a private X display, beside a small text typed into alike: the
# page's frames while the typed text is pushed to its file, each push's steps, and the files the
# session leaves. Prints figures; asserts nothing about time.
# Usage: bench/large_text_typing_bench.sh [BUILD_DIR] [KEYS]
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/largeText/typing.mjs "$@"
