#!/usr/bin/env bash
# The real program in an SDL window under Xvfb, worked through every screen around the game with
# real key presses (xdotool): the intro, the menu, the high scores and the help page from it, the
# intro switched off, a new up key for the first player, the language switched to Svenska, a game
# with the new key, and the quit item. The configuration it leaves holds the three changes.
# Usage: xvfb_menu.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"
xvfb_run_game

menu_again() { xvfb_wait_for menu "$1"; }
# The screenshots of the sub-menus are for looking at: taken a moment after their keys.
look() {
  sleep 0.3
  import -window "$window" "$shots/$1.png"
}

xvfb_wait_for intro menu_intro 30
xdotool keydown shift_L
sleep 0.3
xdotool keyup shift_L
menu_again menu_main

# Main menu: Play, Settings, High scores, Help, Quit.
xvfb_keys Right Right Return
xvfb_wait_for scores menu_scores
xvfb_keys space
menu_again menu_after_scores
xvfb_keys Right Return
xvfb_wait_for help menu_help
xvfb_keys Escape
menu_again menu_after_help

# Settings > General > Intro: off. Esc back to Settings, then Controls > Player 1 > Up: the U key.
xvfb_keys Left Left Return Right Right Return Right Return
look menu_general
xvfb_keys Escape Return Return Return
sleep 0.3
xvfb_keys u
look menu_keys
# Back to Settings, then General > Language: Svenska. Esc twice to the main menu.
xvfb_keys Escape Escape Right Right Return Return
look menu_svenska
xvfb_keys Escape Escape
menu_again menu_huvudmeny

# A game: the new-game screen, a round steered up with the new key, ended with Esc.
xvfb_keys Return
xvfb_wait_for setup menu_setup
xvfb_keys Return
sleep 3
xvfb_keys u
look menu_round
xvfb_keys Escape
xvfb_wait_for scores menu_results
xvfb_keys space
menu_again menu_back

# Quit, the fifth item: the program ends by itself and writes the configuration.
xvfb_keys Right Right Right Right Return
status=0
for i in $(seq 1 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then
  echo "FAIL the quit item did not end the program"
  kill "$game_pid"
  exit 1
fi
wait "$game_pid" || status=$?

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
[ "$status" -eq 0 ] || { fail "the program ended with status $status"; cat "$xvfb_work/stderr.txt"; }
cfg="$run/zulan.cfg"
[ "$(stat -c %s "$cfg" 2>/dev/null || echo 0)" -eq 69 ] || fail "no 69-byte zulan.cfg"
word() { od -An -tu2 -j "$1" -N2 "$cfg" | tr -d ' '; }
[ "$(word 21)" = 2 ] && echo "ok   options 2: the intro switched off, the ripple kept" || fail "options are $(word 21), not 2"
[ "$(word 23)" = 1 ] && echo "ok   language 1" || fail "language is $(word 23), not 1"
[ "$(word 25)" = 22 ] && echo "ok   the first player's up key is U (22)" || fail "the up key is $(word 25), not 22"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
