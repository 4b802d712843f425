#!/usr/bin/env bash
# Game pads in a real round: the whole game on the SDL machine under SDL's dummy video driver,
# with SDL's virtual joysticks for pads (tests/xvfb/window_game.cpp, "pads"). Outside a round the
# first pad moves through the screens: its D-pad moves the main menu's selection and the
# new-game screen's field, typing nothing into a name although player 1 is given I J K L; A
# starts the game. In the round its D-pad and stick turn the first worm with those keys (the
# frames are kept as shots), a second pad plugged in turns the second worm, and the first pad
# pulled out while a direction is held lets go of the key. Usage: window_gamepads.sh BUILD_DIR SOURCE_DIR
# (ZULAN_XVFB_SHOTS=DIR keeps the shots)
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
run=$(mktemp -d "${TMPDIR:-/tmp}/zulan-pads.XXXXXX")
trap 'rm -rf "$run"' EXIT
shots=${ZULAN_XVFB_SHOTS:-$run/shots}
mkdir -p "$shots"
# SDL's own libraries keep some allocations to the end of the process in the sanitizer build.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
cd "$run"
SDL_VIDEODRIVER=dummy "$build/zulan_window_game" pads "$build" "$shots"
