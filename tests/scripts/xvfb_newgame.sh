#!/usr/bin/env bash
# The real program in an SDL window under Xvfb, played with real key presses (xdotool): the
# new-game screen with its panels, a round left with Esc, and the high-score table with its fire.
# Usage: xvfb_newgame.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is needed: scripts/deps.sh test installs it"; exit 1; }
xvfb_start_for_game "${1:?build directory}"

# Pixels of the shot by kind: fire (orange: full red, some green, almost no blue), the two
# worms' default panel colours (blue, pink) and everything that is not black.
measure() {
  "$python" - "$1" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
fire = blue = pink = lit = 0
for y in range(h):
    for x in range(w):
        r, g, b = img.getpixel((x, y))
        if (r, g, b) != (0, 0, 0):
            lit += 1
        if r > 200 and 40 < g < 200 and b < 50:
            fire += 1
        if r < 40 and g < 40 and b > 150:
            blue += 1
        if r > 200 and 60 < g < 110 and 90 < b < 140:
            pink += 1
print(fire, blue, pink, lit)
PY
}

(cd "$run" && exec "$game" > "$xvfb_work/stdout.txt" 2> "$xvfb_work/stderr.txt") &
game_pid=$!

window=""
for i in $(seq 1 50); do
  window=$(xdotool search --name '^Zulan' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "FAIL no Zulan window"; kill "$game_pid" 2>/dev/null; exit 1; }
# Without a window manager the keyboard goes to the window under the pointer.
xdotool mousemove --window "$window" 5 5
press() { xdotool key --delay 60 "$@"; }

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The log, the fade and the switch take under four seconds; then the new-game screen.
sleep 4.5
setup_shot="$shots/newgame_setup.png"
import -window "$window" "$setup_shot"
read -r fire blue pink lit < <(measure "$setup_shot")
echo "setup screen ($setup_shot): $blue blue, $pink pink, $fire fire-coloured, $lit lit pixels"
[ "$blue" -gt 500 ] || fail "no blue panel of the first player"
[ "$pink" -gt 500 ] || fail "no pink panel of the second player"
[ "$fire" -lt 100 ] || fail "fire colours on the setup screen"

# Start, let the round run a little, end it with Esc: the high scores come up.
press Return
sleep 4
press Escape
sleep 3
scores_shot="$shots/newgame_scores.png"
import -window "$window" "$scores_shot"
read -r fire blue pink lit < <(measure "$scores_shot")
echo "high scores ($scores_shot): $fire fire-coloured, $lit lit pixels"
[ "$fire" -gt 50000 ] || fail "no fire under the high-score table"

# Any key leaves the table: the setup screen again, in its own palette.
press space
sleep 1.5
back_shot="$shots/newgame_back.png"
import -window "$window" "$back_shot"
read -r fire blue pink lit < <(measure "$back_shot")
[ "$blue" -gt 500 ] && [ "$fire" -lt 100 ] || fail "not back on the setup screen after the table ($fire fire, $blue blue)"

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
[ "$status" -eq 0 ] || { fail "the program ended with status $status"; cat "$xvfb_work/stderr.txt"; }
size=$(stat -c %s "$run/zulan.hi" 2>/dev/null || echo 0)
[ "$size" -eq 279 ] || fail "zulan.hi is $size bytes, not 279"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
