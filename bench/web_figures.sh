#!/usr/bin/env bash
# The browser version's cost beside the native window's, state by state: web/test/cpu_figures.mjs
# in Debian's chromium, then bench/window_figures.sh under Xvfb (when Xvfb is there). Figures to
# read and compare, not a test.
# Usage: bench/web_figures.sh [NATIVE_BUILD_DIR]   (the browser build in build-web/site)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build}
(cd "$source_dir/web/test" && npm ci --no-audit --no-fund --loglevel=error)
ZULAN_SITE="$source_dir/build-web/site" node "$source_dir/web/test/cpu_figures.mjs"
echo
if command -v Xvfb > /dev/null; then
  echo "the native window (bench/window_figures.sh):"
  "$source_dir/bench/window_figures.sh" "$build"
else
  echo "the native window: no Xvfb here; bench/window_figures.sh prints its figures"
fi
