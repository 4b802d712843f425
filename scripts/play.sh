#!/usr/bin/env bash
# Builds the game (installing missing Debian packages first) and starts it in a window.
# Any arguments are passed to the game, e.g. scripts/play.sh --scale 4
set -euo pipefail
# The game keeps zulan.cfg, zulan.hi and its screenshots in the directory it runs in: the one
# this script was started from.
here=$PWD
cd "$(dirname "$0")/.."
top=$PWD
scripts/deps.sh play
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --preset default > /dev/null
cmake --build --preset default --target zulan zulan_dat
cd "$here"
exec "$top/build/zulan" "$@"
