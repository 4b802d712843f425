#!/usr/bin/env bash
# The window settings a player keeps, across three runs of the real program in an SDL window under
# Xvfb: the first run writes zulan.settings with the usual settings, and the player's Alt+Enter is
# kept in it; the next run starts as the file says (with the player's own lines in it kept); a
# command-line option changes one run and leaves the file as it is. zulan.cfg stays the game's own
# 69 bytes throughout, byte for byte what a headless run writes.
# Usage: xvfb_settings.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"
command -v xwininfo >/dev/null 2>&1 || { echo "xwininfo is needed: scripts/deps.sh test installs it"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
settings="$run/zulan.settings"

window_width() { xwininfo -id "$window" 2>/dev/null | awk '/^ *Width:/ {print $2}'; }
width_is() { [ "$(window_width)" = "$1" ]; }
# expect_width WIDTH WHAT: waits for the window to be WIDTH pixels wide.
expect_width() {
  if xvfb_wait 60 "$2 ($1 pixels wide)" width_is "$1"; then echo "ok   $2: $1 pixels wide"; else
    echo "     the window is $(window_width) pixels wide"
    failures=$((failures + 1))
  fi
}
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }
tap_escape_until_the_end() { xdotool key Escape 2>/dev/null; game_ended; }
# The player switches between window and full screen with Alt+Enter and then leaves with Esc (past
# the intro, out of the menu): the game takes its keys in the order they come, so the switch is
# made before the end. (Without a window manager the X window keeps its size, so the switch shows
# only in what is kept.)
switch_screen_and_leave() {
  xdotool key alt+Return
  xvfb_wait 90 "the end of the program after Esc" tap_escape_until_the_end || kill "$game_pid" 2>/dev/null
  wait_for_end
}
# Ends the run the way a window manager's close does.
close_game() {
  kill -TERM "$game_pid" 2>/dev/null || true
  wait_for_end
}
wait_for_end() {
  local status=0
  wait "$game_pid" || status=$?
  [ "$status" -eq 0 ] || { fail "the program ended with status $status"; cat "$xvfb_work/stderr.txt"; }
}
check_configuration() {
  if cmp -s "$run/zulan.cfg" "$xvfb_work/headless.cfg"; then
    echo "ok   $1: zulan.cfg is the game's own $(stat -c %s "$run/zulan.cfg") bytes"
  else
    fail "$1: zulan.cfg is not what the game writes"
  fi
}

# What the game itself writes as zulan.cfg, headless, in a folder of its own.
mkdir -p "$xvfb_work/headless"
(cd "$xvfb_work/headless" && "$game" --headless --max-ms 1000 > /dev/null)
cp "$xvfb_work/headless/zulan.cfg" "$xvfb_work/headless.cfg"
[ "$(stat -c %s "$xvfb_work/headless.cfg")" -eq 69 ] || fail "the headless zulan.cfg is not 69 bytes"
[ ! -e "$xvfb_work/headless/zulan.settings" ] || fail "a headless run wrote zulan.settings"

echo "== run 1: no settings yet; the player switches to full screen"
xvfb_run_game
grep -qx 'fullscreen = no' "$settings" && grep -qx 'scale = 3' "$settings" ||
  fail "the first run did not write the usual settings"
expect_width 960 "the usual window"
switch_screen_and_leave
check_configuration "run 1"
grep -qx 'fullscreen = yes' "$settings" && echo "ok   the switch is kept: fullscreen = yes" ||
  fail "the switch to full screen was not kept"

echo "== run 2: the player's own lines in the file; the game starts in full screen and goes back"
sed -i 's/^scale = 3$/scale = 1/' "$settings"
printf '# the player'"'"'s own note\nplayer9 = kept as it stands\n' >> "$settings"
xvfb_run_game
expect_width 320 "the window of the scale the file gives"
switch_screen_and_leave
check_configuration "run 2"
# A switch is kept only when it leaves the window otherwise than the run began: this one began in
# full screen, as the file said.
grep -qx 'fullscreen = no' "$settings" && echo "ok   the switch back from full screen is kept" ||
  fail "the switch back was not kept"
grep -qx 'scale = 1' "$settings" && grep -qx "# the player's own note" "$settings" &&
  grep -qx 'player9 = kept as it stands' "$settings" && echo "ok   the player's lines are kept" ||
  fail "the player's lines are lost"
cp "$settings" "$xvfb_work/after2.settings"

echo "== run 3: --scale 2 for this run alone"
xvfb_run_game --scale 2
expect_width 640 "the window of --scale 2"
close_game
check_configuration "run 3"
cmp -s "$settings" "$xvfb_work/after2.settings" && echo "ok   zulan.settings is as the player left it" ||
  fail "the command line changed zulan.settings"
echo "-- zulan.settings after the three runs:"
cat "$settings"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
