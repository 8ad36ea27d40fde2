#!/usr/bin/env bash
# Records the canvas benchmark's fitted pan with WebKit's inspector timeline and prints where each
# frame's time goes (bench/canvas/timeline.mjs). The application runs directly, not under WebDriver,
# with the inspector's HTTP server on and the web view's developer extras forced on by a small
# preload library built here (the application itself keeps them off).
# Usage: bench/support/timeline_bench.sh [BUILD_DIR] [RECORDS_JSON]
# Environment: TIMELINE_CSS, a style sheet added before the run.
set -uo pipefail
BUILD_DIR="$(cd "${1:-build}" && pwd)"
RECORDS="${2:-}"
cd "$(dirname "$0")/../.."

if [[ ! -f tests/e2e/node_modules/.package-lock.json || tests/e2e/package-lock.json -nt tests/e2e/node_modules/.package-lock.json ]]; then
  (cd tests/e2e && npm ci --no-audit --no-fund >/dev/null) || exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/extras.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
/* The view's settings call, with developer extras always on: the inspector lists only such pages. */
void webkit_settings_set_enable_developer_extras(void *settings, int enabled) {
  (void)enabled;
  void (*set)(void *, int) = (void (*)(void *, int))dlsym(RTLD_NEXT, "webkit_settings_set_enable_developer_extras");
  if (set) set(settings, 1);
}
C
cc -shared -fPIC -O2 -o "$work/extras.so" "$work/extras.c" -ldl || exit 1

PARVEL_BUILD_DIR="$BUILD_DIR" scripts/with-display.sh node --experimental-websocket --no-warnings bench/canvas/timeline.mjs "$work/extras.so" ${RECORDS:+"$RECORDS"}
