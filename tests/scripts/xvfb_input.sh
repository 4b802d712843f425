#!/usr/bin/env bash
# The real SDL window under Xvfb takes keys, focus changes, the mouse, Alt+Enter and the close
# button through its own event handling (events pushed into SDL's queue as X would deliver them).
# Usage: xvfb_input.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
probe="$build/zulan_xvfb_probe"
source "$source_dir/tests/xvfb/xvfb_session.bash"
command -v import >/dev/null 2>&1 || { echo "ImageMagick (import) is needed: scripts/deps.sh test installs it"; exit 1; }
[ -x "$probe" ] || { echo "missing $probe"; exit 1; }

xvfb_start 1280x1024
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}
expect_pixel() {
  local got
  got=$(pixel "$1" "$2" "$3")
  if [ "$got" = "$4" ]; then echo "ok   $5: ($2,$3) is $got"; else echo "FAIL $5: ($2,$3) is $got, expected $4"; failures=$((failures + 1)); fi
}

coproc PROBE { "$probe" input 2>&1; }
probe_out=${PROBE[0]}
probe_in=${PROBE[1]}
probe_pid=$PROBE_PID
while read -r line <&"$probe_out"; do
  case "$line" in
    "SHOT fullscreen")
      png="$xvfb_work/fullscreen.png"
      import -window root "$png"
      expect_pixel "$png" 640 10 0,0,0 "bar above the picture"
      expect_pixel "$png" 640 512 255,255,255 "the picture"
      expect_pixel "$png" 640 1010 0,0,0 "bar below the picture"
      echo next >&"$probe_in"
      ;;
    FAIL*) echo "$line"; failures=$((failures + 1)) ;;
    *) echo "$line" ;;
  esac
done
status=0
wait "$probe_pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL the probe ended with status $status"; failures=$((failures + 1)); }
xvfb_report
