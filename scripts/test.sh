#!/usr/bin/env bash
# Runs the tests: native (CTest), the UI's (Vitest), the backend stand-in's, then end to end.
# Exits non-zero on any failure and ends with how long each stage took and one line adding up all
# runners: "total: N passed, M failed".
# Usage: scripts/test.sh [BUILD_DIR [PART ...]]
#   PART: native, vitest, stand-ins, e2e, or one test file (ui/**/*.test.ts[x],
#   tests/e2e/*.test.mjs, tests/fakes/backend-service/test/*.test.mjs, tests/{unit,integration}/*_test.cpp).
#   Without parts every stage runs.
set -uo pipefail
BUILD_DIR="${1:-build}"
shift || true
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
LOGS="$(mktemp -d)"
trap 'rm -rf "$LOGS"' EXIT
status=0
passed=0
failed=0

# What each stage runs: "all", or the files named for it (paths from the repository's root).
declare -A stage_files=()
add_part() {
  local stage="$1" file="${2:-}"
  if [[ -z "$file" ]]; then
    stage_files[$stage]=all
  elif [[ "${stage_files[$stage]:-}" != all ]]; then
    stage_files[$stage]+="$file"$'\n'
  fi
}
for part in "$@"; do
  case "$part" in
    native | vitest | stand-ins | e2e) add_part "$part" ;;
    *)
      [[ -f "$part" ]] || { echo "no such test part or file: $part" >&2; exit 2; }
      file="$(realpath --relative-to="$ROOT" "$part")"
      case "$file" in
        ui/*.test.ts | ui/*.test.tsx) add_part vitest "$file" ;;
        tests/e2e/*.test.mjs) add_part e2e "$file" ;;
        tests/fakes/backend-service/*.test.mjs) add_part stand-ins "$file" ;;
        tests/unit/*_test.cpp | tests/integration/*_test.cpp) add_part native "$file" ;;
        *) echo "not a test file of a known runner: $part" >&2; exit 2 ;;
      esac
      ;;
  esac
done
[[ $# -gt 0 ]] || for stage in native vitest stand-ins e2e; do add_part "$stage"; done
cd "$ROOT"
BUILD_DIR="$(realpath -m "$BUILD_DIR")"

# The files named for a stage, one a line, relative to FROM.
files_of() {
  local stage="$1" from="$2" file
  while IFS= read -r file; do
    [[ -n "$file" ]] && realpath --relative-to="$from" "$ROOT/$file"
  done <<<"${stage_files[$stage]}"
}

# Adds the summary lines of a TAP report ("# pass N", "# fail M") to the totals.
count_tap() {
  local p f
  p=$(grep -E '^# pass [0-9]+' "$1" | tail -1 | awk '{print $3}')
  f=$(grep -E '^# fail [0-9]+' "$1" | tail -1 | awk '{print $3}')
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
}

# "N passed, M failed" counts of a gtest executable's or CTest's closing lines.
count_ctest() {
  local line f t
  # "100% tests passed, 0 tests failed out of 36"
  if line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -1); then
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + t - f)); failed=$((failed + f))
  fi
}
count_gtest() {
  local p f
  p=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$1" | tail -1 | awk '{print $4}')
  f=$(grep -E '^\[  FAILED  \] [0-9]+ test' "$1" | tail -1 | awk '{print $4}')
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
}

run_native() {
  echo "== native tests =="
  if [[ "${stage_files[native]}" == all ]]; then
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 300 | tee "$LOGS/ctest.log"
    [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
    count_ctest "$LOGS/ctest.log"
    return
  fi
  local file name binary
  while IFS= read -r file; do
    name="$(basename "$file" .cpp)"
    binary="$(find "$BUILD_DIR/tests" -maxdepth 2 -type f -name "$name" -perm -u+x | head -1)"
    [[ -n "$binary" ]] || { echo "$name is not built in $BUILD_DIR" >&2; status=1; failed=$((failed + 1)); continue; }
    "$binary" | tee "$LOGS/gtest.log"
    [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
    count_gtest "$LOGS/gtest.log"
  done < <(files_of native "$ROOT")
}

run_vitest() {
  [[ -f ui/package.json ]] || return
  echo "== UI tests =="
  local files=()
  [[ "${stage_files[vitest]}" == all ]] || mapfile -t files < <(files_of vitest "$ROOT/ui")
  # The command-name check asks this build's headless runner for the native command list, and the
  # CommonMark check of stored texts asks its text_index_dump for the examples' indexes.
  (cd ui && PARVEL_INVOKE="$BUILD_DIR/parvel2-invoke" PARVEL_TEXT_INDEX_DUMP="$BUILD_DIR/tests/text_index_dump" \
    npx vitest run --reporter=default --reporter=json \
    --outputFile="$LOGS/vitest.json" "${files[@]}") || status=1
  if [[ -f "$LOGS/vitest.json" ]]; then
    read -r p f < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests)' "$LOGS/vitest.json")
    passed=$((passed + p)); failed=$((failed + f))
  fi
}

run_stand_ins() {
  echo "== backend stand-in tests =="
  local dir=tests/fakes/backend-service files=()
  [[ "${stage_files[stand-ins]}" == all ]] || mapfile -t files < <(files_of stand-ins "$ROOT/$dir")
  scripts/npm-install.sh "$dir" >/dev/null || status=1
  (cd "$dir" && node --test --test-reporter=tap "${files[@]}") | tee "$LOGS/stand-in.log"
  [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
  count_tap "$LOGS/stand-in.log"
}

run_e2e() {
  [[ -x tests/e2e/run.sh ]] || return
  echo "== end-to-end tests =="
  local files=()
  [[ "${stage_files[e2e]}" == all ]] || mapfile -t files < <(files_of e2e "$ROOT")
  tests/e2e/run.sh "$BUILD_DIR" "${files[@]}" | tee "$LOGS/e2e.log"
  [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
  count_tap "$LOGS/e2e.log"
}

# "12 min 5 s" for a number of seconds.
duration() {
  local s="$1"
  if ((s >= 60)); then echo "$((s / 60)) min $((s % 60)) s"; else echo "$s s"; fi
}

durations=()
started=$SECONDS
for stage in native vitest stand-ins e2e; do
  [[ -n "${stage_files[$stage]:-}" ]] || continue
  stage_start=$SECONDS
  case "$stage" in
    native) run_native; label="native" ;;
    vitest) run_vitest; label="Vitest" ;;
    stand-ins) run_stand_ins; label="stand-ins" ;;
    e2e) run_e2e; label="end to end" ;;
  esac
  durations+=("$label: $(duration $((SECONDS - stage_start)))")
done

[[ $status -eq 0 || $failed -gt 0 ]] || failed=1  # a runner failed without counting a test
echo "== durations =="
printf '  %s\n' "${durations[@]}"
echo "  all: $(duration $((SECONDS - started)))"
echo "total: $passed passed, $failed failed"
exit $status
