#!/usr/bin/env bash
# The browser build, built and played in Debian's chromium (headless) against the native
# headless machine's pictures and the native frame benchmark.
# Usage: web/test/run.sh [NATIVE_BUILD_DIR]   (default build/, built here when it has no zulan)
# ZULAN_WEB_SHOTS=DIR keeps the screenshots.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-build}
scripts/deps.sh web
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [ ! -x "$native/zulan" ]; then
  cmake --preset default -DZULAN_WERROR="${ZULAN_WERROR:-OFF}" > /dev/null
  cmake --build --preset default --target zulan zulan_dat zulan_bench
fi
echo "== the browser build"
cmake --preset web -DZULAN_WERROR="${ZULAN_WERROR:-OFF}" > /dev/null
cmake --build --preset web
echo "== the browser test (Debian's chromium, headless)"
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
ZULAN_SITE="$PWD/build-web/site" ZULAN_NATIVE="$(cd "$native" && pwd)" node --test web/test/browser_test.mjs
echo "== the page in the browser: sleeping, pausing, storage, failures, keys, touch, layout, offline"
ZULAN_SITE="$PWD/build-web/site" node --test web/test/page_test.mjs
