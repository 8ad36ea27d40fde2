#!/usr/bin/env bash
# Starts the application built in the given folder.
set -euo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."
exec "$BUILD_DIR/parvel2" "${@:2}"
