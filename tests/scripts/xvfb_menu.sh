#!/usr/bin/env bash
# The real program in an SDL window under Xvfb, worked through every screen around the game with
# real key presses (xdotool): the intro, the menu, the high scores and the help page from it, the
# intro switched off, a new up key for the first player, the language switched to Svenska, a game
# with the new key, and the quit item. The configuration it leaves holds the three changes.
# Each key stays down until the window shows that the game has taken it.
# Usage: xvfb_menu.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"
xvfb_run_game

xvfb_wait_for intro menu_intro
xvfb_hold_for Shift_L menu menu_main

# Main menu: Play, Settings, High scores, Help, Quit.
xvfb_menu_key Right menu_on_settings
xvfb_menu_key Right menu_on_scores
xvfb_hold_for Return scores menu_scores
xvfb_hold_for space menu menu_after_scores
xvfb_menu_key Right menu_on_help
xvfb_hold_for Return help menu_help
xvfb_hold_for Escape menu menu_after_help

# Settings > General > Intro: off.
for key in Left Left Return Right Right Return Right; do xvfb_menu_key "$key" menu_to_general; done
xvfb_menu_key Return menu_general
# Esc back to Settings, then Controls > Player 1 > Up: the prompt, then the U key in the box.
for key in Escape Return Return; do xvfb_menu_key "$key" menu_to_keys; done
xvfb_menu_key Return menu_keys_prompt
xvfb_menu_key u menu_keys
# Back to Settings, then General > Language: Svenska. Esc twice to the main menu.
for key in Escape Escape Right Right Return; do xvfb_menu_key "$key" menu_to_language; done
xvfb_menu_key Return menu_svenska
xvfb_menu_key Escape menu_allmant_back
xvfb_menu_key Escape menu_huvudmeny

# A game: the new-game screen, a round steered up with the new key, ended with Esc.
xvfb_hold_for Return setup menu_setup
round_showing() {
  xvfb_grab "$window" "$shots/menu_round.png" || return 1
  read -r fire blue pink lit status < <(xvfb_shot kinds "$shots/menu_round.png") || return 1
  [ "$status" -gt 20000 ] && [ "$blue" -lt 2000 ]
}
xvfb_hold Return 60 "the round's status bar" round_showing || exit 1
# U is only input for the game here (the headless end-to-end test sees the worm turn): held until
# the round has moved on.
round_moved() {
  xvfb_grab "$window" "$shots/menu_round_later.png" || return 1
  [ "$(xvfb_shot changed "$shots/menu_round.png" "$shots/menu_round_later.png")" -gt 20 ]
}
xvfb_hold u 60 "the round to run" round_moved || exit 1
xvfb_hold_for Escape scores menu_results
xvfb_hold_for space menu menu_back

# Quit, the fifth item: the program ends by itself and writes the configuration.
for key in Right Right Right Right; do xvfb_menu_key "$key" menu_to_quit; done
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }
if ! xvfb_hold Return 60 "the quit item to end the program" game_ended; then
  kill "$game_pid"
  exit 1
fi
status=0
wait "$game_pid" || status=$?

[ "$status" -eq 0 ] || { fail "the program ended with status $status"; cat "$xvfb_work/stderr.txt"; }
cfg="$run/zulan.cfg"
[ "$(stat -c %s "$cfg" 2>/dev/null || echo 0)" -eq 69 ] || fail "no 69-byte zulan.cfg"
word() { od -An -tu2 -j "$1" -N2 "$cfg" | tr -d ' '; }
[ "$(word 21)" = 2 ] && echo "ok   options 2: the intro switched off, the ripple kept" || fail "options are $(word 21), not 2"
[ "$(word 23)" = 1 ] && echo "ok   language 1" || fail "language is $(word 23), not 1"
[ "$(word 25)" = 22 ] && echo "ok   the first player's up key is U (22)" || fail "the up key is $(word 25), not 22"

xvfb_report
