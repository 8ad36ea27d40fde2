#!/usr/bin/env bash
# Runs every test: native (CTest), the UI's (Vitest), the backend stand-in's, then end to end.
# Exits non-zero on any failure and ends with one line adding up all runners: "total: N passed,
# M failed".
set -uo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."
LOGS="$(mktemp -d)"
trap 'rm -rf "$LOGS"' EXIT
status=0
passed=0
failed=0

# Adds the summary lines of a TAP report ("# pass N", "# fail M") to the totals.
count_tap() {
  local p f
  p=$(grep -E '^# pass [0-9]+' "$1" | tail -1 | awk '{print $3}')
  f=$(grep -E '^# fail [0-9]+' "$1" | tail -1 | awk '{print $3}')
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
}

echo "== native tests =="
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 300 | tee "$LOGS/ctest.log"
[[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
# "100% tests passed, 0 tests failed out of 36"
if line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$LOGS/ctest.log" | tail -1); then
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + t - f)); failed=$((failed + f))
fi

if [[ -f ui/package.json ]]; then
  echo "== UI tests =="
  # The command-name check asks this build's headless runner for the native command list.
  (cd ui && PARVEL_INVOKE="$(realpath -m "$BUILD_DIR/parvel2-invoke")" npx vitest run --reporter=default --reporter=json --outputFile="$LOGS/vitest.json") || status=1
  if [[ -f "$LOGS/vitest.json" ]]; then
    read -r p f < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests)' "$LOGS/vitest.json")
    passed=$((passed + p)); failed=$((failed + f))
  fi
fi

echo "== backend stand-in tests =="
scripts/npm-install.sh tests/fakes/backend-service >/dev/null || status=1
(cd tests/fakes/backend-service && node --test --test-reporter=tap) | tee "$LOGS/stand-in.log"
[[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
count_tap "$LOGS/stand-in.log"

if [[ -x tests/e2e/run.sh ]]; then
  echo "== end-to-end tests =="
  tests/e2e/run.sh "$BUILD_DIR" | tee "$LOGS/e2e.log"
  [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
  count_tap "$LOGS/e2e.log"
fi

[[ $status -eq 0 || $failed -gt 0 ]] || failed=1  # a runner failed without counting a test
echo "total: $passed passed, $failed failed"
exit $status
