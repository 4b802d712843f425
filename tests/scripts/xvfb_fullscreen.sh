#!/usr/bin/env bash
# Alt+Enter in a window with no window manager to take the window to full screen: the X window
# keeps its size, and the picture must still fit the window as it really is, every time Alt+Enter
# is pressed (to full screen, back, and to full screen again). Judged on screenshots of the window
# against its real size, which xdotool reads from the X server.
# Usage: xvfb_fullscreen.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
probe="$build/zulan_xvfb_probe"
source "$source_dir/tests/xvfb/xvfb_session.bash"
for tool in import convert xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is needed: scripts/deps.sh test installs it"; exit 1; }
done
[ -x "$probe" ] || { echo "missing $probe"; exit 1; }

xvfb_start 1280x960
shots=${ZULAN_XVFB_SHOTS:-$xvfb_work}
failures=0

coproc PROBE { "$probe" fullscreen 2>&1; }
probe_out=${PROBE[0]}
probe_in=${PROBE[1]}
probe_pid=$PROBE_PID
read -r line <&"$probe_out"
[ "$line" = READY ] || { echo "FAIL the probe said: $line"; exit 1; }
xvfb_find_window
# Without a window manager the keyboard goes to the window under the pointer.
xdotool mousemove --window "$window" 20 20

# The colours of the game's pixels (x, y) in the window's shot, "r,g,b" each, one line.
game_pixels() {
  local args="" x y
  while [ $# -gt 0 ]; do
    x=$((px + (2 * $1 + 1) * pw / 640)) y=$((py + (2 * $2 + 1) * ph / 400))
    args+="%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)] "
    shift 2
  done
  convert "$shot" -format "$args" info:
}
# Whether the picture fills the window's real size at 4:3: the box round the test picture on all
# four sides, the red and the green block where they belong.
picture_fits() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [ $((WIDTH * 3)) -ge $((HEIGHT * 4)) ]; then ph=$HEIGHT pw=$((HEIGHT * 4 / 3)); else pw=$WIDTH ph=$((WIDTH * 3 / 4)); fi
  px=$(((WIDTH - pw) / 2)) py=$(((HEIGHT - ph) / 2))
  timeout 5 import -window "$window" "$shot" 2>/dev/null || return 1
  seen="window ${WIDTH}x$HEIGHT: $(game_pixels 5 100 314 100 160 5 160 194 80 100 240 100)"
  read -r left right top bottom red green <<<"${seen#*: }"
  bright() { local r g b; IFS=, read -r r g b <<<"$1"; [ "$r" -ge 160 ] && [ "$g" -ge 160 ] && [ "$b" -ge 160 ]; }
  bright "$left" && bright "$right" && bright "$top" && bright "$bottom" && [ "$red" = 255,0,0 ] && [ "$green" = 0,255,0 ]
}

# toggle NAME STATE: Alt+Enter; once the window says it went to STATE (1 full screen, 0 not),
# waits for the picture to fit the window.
toggle() {
  shot="$shots/fullscreen_$1.png"
  xdotool key --window "$window" alt+Return
  local word state rest
  read -r -t 60 word state rest <&"$probe_out" || { echo "FAIL the window did not answer Alt+Enter ($1)"; failures=$((failures + 1)); return; }
  [ "$word $state" = "FULLSCREEN $2" ] || { echo "FAIL after Alt+Enter ($1) the probe said: $word $state $rest"; failures=$((failures + 1)); return; }
  if xvfb_wait 15 "the picture to fit the window ($1)" picture_fits; then
    echo "ok   $1: the picture fits the $seen"
  else
    echo "     $seen (left, right, top, bottom box; red; green) in $shot"
    failures=$((failures + 1))
  fi
}
seen=""
shot="$shots/fullscreen_start.png"
if xvfb_wait 15 "the picture in the new window" picture_fits; then echo "ok   start: the picture fits the $seen"; else failures=$((failures + 1)); fi
toggle to_full 1
toggle back 0
toggle to_full_again 1
echo quit >&"$probe_in"
status=0
wait "$probe_pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL the probe ended with status $status"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
