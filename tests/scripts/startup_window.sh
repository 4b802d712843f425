#!/usr/bin/env bash
# The real program in an SDL window under Xvfb: while the start-up log is up, the window shows the
# blue title bar and the grey log lines of the text screen; after the switch it shows the intro in
# the 256-colour mode. A terminate signal (what a window manager's close comes down to) then ends
# the program through its shutdown, which writes the configuration.
# Usage: startup_window.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"

# In the sanitizer build the window system's own libraries leave allocations behind at exit;
# they are not the game's, and must not turn the exit status of the close into a failure.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
(cd "$run" && exec "$game" > "$xvfb_work/stdout.txt" 2> "$xvfb_work/stderr.txt") &
game_pid=$!

xvfb_find_window || { kill "$game_pid" 2>/dev/null; exit 1; }

# The log stays up for about two seconds: look at the window as often as a shot can be taken until
# it shows the blue title bar with log lines (or, too late, the colours of the graphics mode).
log_shot="$shots/startup_log.png"
log_seen=0
log_over() {
  xvfb_grab "$window" "$log_shot" || return 1
  read -r blue grey white others < <(xvfb_shot textscreen "$log_shot") || return 1
  if [ "$blue" -gt 10000 ] && [ "$grey" -gt 300 ]; then log_seen=1; return 0; fi
  [ "$blue" -eq 0 ] && [ "$others" -ge 8 ]
}
if xvfb_wait 60 "the start-up log" log_over && [ "$log_seen" -eq 1 ]; then
  echo "ok   during the log ($log_shot): $blue blue, $grey light grey, $white white pixels"
  [ "$white" -gt 100 ] || fail "no white title text"
else
  fail "no shot showed the blue title bar with log lines"
fi

# After the log, the fade and the switch: the intro, its words glowing in many colours of its own
# 256-colour palette.
graphics_shot="$shots/startup_graphics.png"
intro_showing() {
  xvfb_grab "$window" "$graphics_shot" || return 1
  [ "$(xvfb_shot screen "$graphics_shot")" = intro ]
}
if xvfb_wait 60 "the intro" intro_showing; then
  read -r blue grey white others < <(xvfb_shot textscreen "$graphics_shot")
  echo "after the switch ($graphics_shot): $blue blue, $grey light grey, $white white, $others other colours"
  if [ "$blue" -gt 1000 ] || [ "$grey" -gt 300 ]; then
    fail "the text screen is still showing"
  else
    echo "ok   the text screen is gone"
  fi
  [ "$others" -ge 8 ] || fail "only $others colours: no graphics-mode screen"
else
  failures=$((failures + 1))
fi
grep -q "^Switching to mode 13h...$" "$xvfb_work/stdout.txt" || fail "the log on standard output lacks the switch"

kill -TERM "$game_pid" 2>/dev/null || true
status=0
wait "$game_pid" || status=$?
if [ "$status" -ne 0 ]; then
  fail "the program ended with status $status after the close"
  cat "$xvfb_work/stderr.txt"
elif [ "$(stat -c %s "$run/zulan.cfg" 2>/dev/null || echo 0)" -ne 69 ]; then
  fail "no 69-byte zulan.cfg after the close"
else
  echo "ok   closed: status 0, zulan.cfg written"
fi

xvfb_report
