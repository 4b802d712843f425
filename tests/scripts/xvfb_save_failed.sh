#!/usr/bin/env bash
# A window whose settings cannot be saved when it is closed (zulan.cfg is a link into /proc, where
# not even the superuser can make a file) tells the player in a message box before it goes, says
# it on standard error as well, and ends with status 1 once the box is answered.
# Usage: xvfb_save_failed.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"

ln -s /proc/zulan-nowhere.cfg "$run/zulan.cfg"
xvfb_run_game
main_window=$window
xvfb_wait_for intro intro_word
# What a window manager's close comes down to.
kill -TERM "$game_pid"

# The message box is a window of its own beside the game's, named as the game's is.
box=""
find_box() {
  box=$(xwininfo -root -tree | awk -v main="$(printf '0x%x' "$main_window")" '/"Zulan"/ && $1 != main { print $1; exit }')
  [ -n "$box" ]
}
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }
if xvfb_wait 60 "the message box" find_box; then
  echo "ok   a message box before the window closed"
  game_ended && fail "the game ended without waiting for its message box"
  # Its one button, "OK", stands in the middle of its lowest stretch.
  read -r width height < <(xwininfo -id "$box" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  answer() {
    xdotool mousemove --window "$box" $((width / 2)) $((height - 22)) click 1
    sleep 0.2
    game_ended
  }
  xvfb_wait 60 "the game to end once its message box is answered" answer || fail "a click on OK did not answer the box"
else
  fail "no message box"
  cat "$xvfb_work/stderr.txt"
fi
status=0
wait "$game_pid" || status=$?
[ "$status" -eq 1 ] || fail "the game ended with status $status, not 1"
grep -q "^zulan: could not save zulan.cfg (creating the temporary file: " "$xvfb_work/stderr.txt" ||
  { fail "no line on standard error for the failed save"; cat "$xvfb_work/stderr.txt"; }

xvfb_report
