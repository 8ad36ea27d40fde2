#!/usr/bin/env bash
# Large texts in the application in BUILD_DIR, on a private X display: a 1 GiB stored text (one long
# paragraph, and short lines past a million blocks) opened and jumped through in a text node, with
# the file's page cache cold and warm, and 1 MB of inline Markdown, each beside a small baseline in
# the same run. Writes its fixtures (about 2 GiB) to the temporary folder and deletes them at the
# end; and stored texts whose HTML runs on for megabytes, their first text and longest frame. Prints
# figures; asserts nothing about time.
# Usage: bench/large_text_bench.sh [BUILD_DIR] [prose|lines|inline|html|baseline|cold|warm ...] ("baseline": the 1 MiB text
# alone, opened a few times, with the page's stages of each opening)
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
df -h "${TMPDIR:-/tmp}"
exec bash "$(dirname "$0")/support/webdriver_bench.sh" "$BUILD_DIR" bench/largeText/main.mjs "$@"
