#!/usr/bin/env bash
# Losing the window's focus: nothing on the setup screen, the game's own pause screen in a round
# (which a key ends), also in a round that waits for the retrace, and with --no-focus-pause's
# option off the round goes on. The whole game on
# the SDL machine under SDL's dummy video driver (tests/xvfb/window_game.cpp, "focus").
# Usage: window_focus_pause.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
run=$(mktemp -d "${TMPDIR:-/tmp}/zulan-focus.XXXXXX")
trap 'rm -rf "$run"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
cd "$run"
status=0
for setting in on retrace off; do
  echo "== pause on focus loss: $setting"
  rm -f zulan.cfg zulan.hi
  SDL_VIDEODRIVER=dummy "$build/zulan_window_game" focus "$build" "$setting" || status=1
done
exit $status
