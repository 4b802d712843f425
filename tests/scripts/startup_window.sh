#!/usr/bin/env bash
# The real program in an SDL window under Xvfb: while the start-up log is up, the window shows the
# blue title bar and the grey log lines of the text screen; after the switch it shows the
# 256-colour mode. A terminate signal (what a window manager's close comes down to) then ends the
# program through its shutdown, which writes the configuration.
# Usage: startup_window.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"

# Counts of the text screen's colours in a shot: title-bar blue, light grey, white; and the number
# of other colours (the graphics mode's).
measure() {
  "$python" - "$1" <<'EOF'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
counts = {}
for count, colour in img.getcolors(maxcolors=1 << 24):
    counts[colour] = count
blue = counts.get((0, 0, 170), 0)
grey = counts.get((170, 170, 170), 0)
white = counts.get((255, 255, 255), 0)
others = sum(1 for c in counts if c not in {(0, 0, 170), (170, 170, 170), (255, 255, 255), (0, 0, 0)})
print(blue, grey, white, others)
EOF
}

# In the sanitizer build the window system's own libraries leave allocations behind at exit;
# they are not the game's, and must not turn the exit status of the close into a failure.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
(cd "$run" && exec "$game" > "$xvfb_work/stdout.txt" 2> "$xvfb_work/stderr.txt") &
game_pid=$!

# The log stays up for about two seconds: look at the screen a few times a second until it shows.
log_shot=""
for i in $(seq 1 40); do
  sleep 0.1
  import -window root "$shots/startup_log_$i.png" 2>/dev/null || continue
  read -r blue grey white others < <(measure "$shots/startup_log_$i.png")
  if [ "$blue" -gt 10000 ] && [ "$grey" -gt 300 ]; then
    log_shot="$shots/startup_log_$i.png"
    break
  fi
  rm -f "$shots/startup_log_$i.png"
done
failures=0
if [ -n "$log_shot" ]; then
  echo "ok   during the log ($log_shot): $blue blue, $grey light grey, $white white pixels"
  [ "$white" -gt 100 ] || { echo "FAIL no white title text"; failures=$((failures + 1)); }
else
  echo "FAIL no shot showed the blue title bar with log lines"
  failures=$((failures + 1))
fi

# The log, the fade and the switch take under four seconds.
sleep 4
graphics_shot="$shots/startup_graphics.png"
import -window root "$graphics_shot"
read -r blue grey white others < <(measure "$graphics_shot")
echo "after the switch ($graphics_shot): $blue blue, $grey light grey, $white white, $others other colours"
if [ "$blue" -gt 1000 ] || [ "$grey" -gt 300 ]; then
  echo "FAIL the text screen is still showing"
  failures=$((failures + 1))
else
  echo "ok   the text screen is gone"
fi
# The new-game screen: stars, boxes and shaded texts in many colours of the 256-colour palette.
if [ "$others" -lt 8 ]; then
  echo "FAIL only $others colours: no graphics-mode screen"
  failures=$((failures + 1))
fi
grep -q "^Switching to mode 13h...$" "$xvfb_work/stdout.txt" ||
  { echo "FAIL the log on standard output lacks the switch"; failures=$((failures + 1)); }

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL the program ended with status $status after the close"
  cat "$xvfb_work/stderr.txt"
  failures=$((failures + 1))
elif [ "$(stat -c %s "$run/zulan.cfg" 2>/dev/null || echo 0)" -ne 69 ]; then
  echo "FAIL no 69-byte zulan.cfg after the close"
  failures=$((failures + 1))
else
  echo "ok   closed: status 0, zulan.cfg written"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
