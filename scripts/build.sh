#!/usr/bin/env bash
# Configures and builds the native core (and the UI it embeds) into the given folder.
set -euo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."
# The UI's packages, reinstalled only when the lock file changed.
scripts/npm-install.sh ui
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
