#!/usr/bin/env bash
# Even pixels in the real window at 960 x 720 under Xvfb: a picture whose rows (left half) and
# columns (right half) alternate white and black. Stretched to 720 rows, each game row covers 3.6
# screen rows: every white row must cover that much, give or take a little, with at least two
# screen rows of pure white (sharp), where a plain stretch gives rows of 3 and 4. Columns cover
# exactly 3. With --integer-scale's whole multiples (960 x 600 in the middle) every row and column
# is exactly 3 pure pixels. Both ways to the window: the game's own drawing, and SDL's OpenGL
# renderer as on a graphics card. Usage: xvfb_even_pixels.sh BUILD_DIR SOURCE_DIR
# (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
probe="$build/zulan_xvfb_probe"
source "$source_dir/tests/xvfb/xvfb_session.bash"
command -v import >/dev/null 2>&1 || { echo "ImageMagick is needed: scripts/deps.sh test installs it"; exit 1; }
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is needed: scripts/deps.sh test installs it"; exit 1; }
xvfb_find_python
xvfb_start 1280x1024
shots=${ZULAN_XVFB_SHOTS:-$xvfb_work}
mkdir -p "$shots"

# $1 shot, $2..$5 the picture's place in the window, $6 "sharp" or "exact"
measure() {
  "$python" - "$@" <<'PY'
import sys
from PIL import Image
shot, px, py, pw, ph, mode = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
img = Image.open(shot).convert("L")
def runs(values):
    """Coverage (in screen pixels) and pure-white count of each white stripe along a line."""
    out, cover, pure = [], 0.0, 0
    for v in values + [0]:
        if v > 0:
            cover += v / 255.0
            pure += v == 255
        elif cover > 0:
            out.append((cover, pure))
            cover, pure = 0.0, 0
    return out
column = [img.getpixel((px + pw // 4, py + y)) for y in range(ph)]
row = [img.getpixel((px + pw // 2 + x, py + ph // 2)) for x in range(pw // 2)]
failed = 0
for name, line, cells, size in (("rows", column, 100, ph / 200.0), ("columns", row, 80, pw / 320.0)):
    stripes = runs(line)
    covers = [c for c, _ in stripes]
    pures = [p for _, p in stripes]
    blended = sum(1 for v in line if 0 < v < 255)
    print(f"{name}: {len(stripes)} white stripes, each covering {min(covers):.2f} .. {max(covers):.2f} screen "
          f"pixels (ideal {size:.2f}), at least {min(pures)} pure, {blended} blended pixels")
    if len(stripes) != cells:
        print(f"FAIL {name}: {len(stripes)} stripes, not {cells}"); failed += 1
    tolerance = 0.0 if mode == "exact" else 0.2
    if max(abs(c - size) for c in covers) > tolerance + 1e-6:
        print(f"FAIL {name}: a game {name[:-1]} looks taller or wider than another"); failed += 1
    if min(pures) < int(size) - 1 or (mode == "exact" and blended):
        print(f"FAIL {name}: edges are not sharp"); failed += 1
sys.exit(failed)
PY
}

# The game's own drawing into the window, then SDL's OpenGL renderer (llvmpipe here), the way a
# graphics card draws it: sharp by a whole factor into a texture, filtered to the window.
for run in surface:sharp surface:exact opengl:sharp opengl:exact; do
  driver=${run%%:*} mode=${run##*:}
  if [ "$driver" = opengl ]; then export SDL_RENDER_DRIVER=opengl; else unset SDL_RENDER_DRIVER; fi
  coproc PROBE { "$probe" stripes $mode 2>&1; }
  probe_out=${PROBE[0]}
  probe_in=${PROBE[1]}
  probe_pid=$PROBE_PID
  while read -r word a b c d <&"$probe_out"; do
    case "$word" in
      RENDERER) echo "$mode: renderer $a $b"
        if [ "$driver" = opengl ] && [ "$a" != opengl ]; then echo "FAIL not the OpenGL renderer"; failures=$((failures + 1)); fi ;;
      WINDOW) ww=$c wh=$d ;;
      PICTURE) px=$a py=$b pw=$c ph=$d; echo "$mode: window ${ww}x$wh, picture ${pw}x$ph at $px,$py" ;;
      SHOT)
        png="$shots/even_pixels_${driver}_$a.png"
        import -window "$(xdotool search --name '^Zulan' | head -n 1)" "$png"
        if measure "$png" "$px" "$py" "$pw" "$ph" "$mode"; then echo "ok   $mode: even ($png)"; else failures=$((failures + 1)); fi
        echo next >&"$probe_in"
        ;;
      *) echo "probe: $word $a $b $c $d" ;;
    esac
  done
  wait "$probe_pid" || { echo "FAIL the probe ended badly"; failures=$((failures + 1)); }
done
[ "$ww" = 960 ] && [ "$wh" = 720 ] || { echo "FAIL the window is ${ww}x$wh"; failures=$((failures + 1)); }
xvfb_report
