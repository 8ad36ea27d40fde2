#!/usr/bin/env bash
# Installs the npm packages of each given folder from its lock file, again only when the lock file
# has changed since the last install.
set -euo pipefail
for dir in "$@"; do
  if [[ ! -f "$dir/node_modules/.package-lock.json" || "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]]; then
    (cd "$dir" && npm ci --no-audit --no-fund)
  fi
done
