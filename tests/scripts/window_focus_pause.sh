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
# The three games run side by side, each in a folder of its own: each waits for its own window's
# moments, not for the others.
settings=(on retrace off)
pids=()
for setting in "${settings[@]}"; do
  mkdir "$run/$setting"
  (cd "$run/$setting" && SDL_VIDEODRIVER=dummy exec "$build/zulan_window_game" focus "$build" "$setting" \
     > "$run/$setting.log" 2>&1) &
  pids+=($!)
done
status=0
for i in "${!settings[@]}"; do
  result=0
  wait "${pids[$i]}" || result=$?
  echo "== pause on focus loss: ${settings[$i]} (status $result)"
  cat "$run/${settings[$i]}.log"
  [ "$result" -eq 0 ] || status=1
done
exit $status
