#!/usr/bin/env bash
# Builds the game (installing missing Debian packages first) and starts it in a window.
# Any arguments are passed to the game, e.g. scripts/play.sh --scale 4
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake --preset default > /dev/null
cmake --build --preset default --target zulan zulan_dat
exec build/zulan "$@"
