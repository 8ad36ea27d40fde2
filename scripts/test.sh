#!/usr/bin/env bash
# Runs every test: native (CTest), then the UI's, then end to end. Exits non-zero on any failure
# and ends with the runners' closing lines.
set -uo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."
status=0

echo "== native tests =="
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 300 || status=1

if [[ -f ui/package.json ]]; then
  echo "== UI tests =="
  (cd ui && npx vitest run) || status=1
fi

if [[ -x tests/e2e/run.sh ]]; then
  echo "== end-to-end tests =="
  tests/e2e/run.sh "$BUILD_DIR" || status=1
fi

exit $status
