#!/usr/bin/env bash
# The game's window carries the game's own icon (the window manager shows it in task bars and
# switchers): the window's _NET_WM_ICON, read back from the X server, is pixel for pixel the 64 x 64
# desktop icon that zulan-pack draws from the game's pictures for the package.
# Usage: xvfb_icon.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
command -v xprop >/dev/null 2>&1 || { echo "xprop is needed to read the window's icon: skipped (scripts/deps.sh test installs it)"; exit 77; }
[ -x "$build/zulan-pack" ] || { echo "missing $build/zulan-pack"; exit 1; }
xvfb_start_for_game "$build"
xvfb_run_game
trap 'kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; xvfb_cleanup' EXIT

xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON > "$xvfb_work/icon.txt"
"$build/zulan-pack" icons "$source_dir/assets" "$xvfb_work/icons" 64
"$python" - "$xvfb_work/icon.txt" "$xvfb_work/icons/64x64/apps/zulan.png" <<'PY'
import sys
from PIL import Image
text = open(sys.argv[1]).read()
if "=" not in text:
    print(f"FAIL the window has no icon: {text.strip()}"); sys.exit(1)
words = [int(w) for w in text.split("=", 1)[1].replace(",", " ").split()]
width, height, pixels = words[0], words[1], words[2:]
desktop = Image.open(sys.argv[2]).convert("RGBA")
if (width, height) != desktop.size or len(pixels) != width * height:
    print(f"FAIL the window's icon is {width}x{height} with {len(pixels)} pixels, the desktop's {desktop.size}"); sys.exit(1)
differ = opaque = 0
for i, argb in enumerate(pixels):
    r, g, b, a = desktop.getpixel((i % width, i // width))
    alpha = argb >> 24
    opaque += alpha == 255
    same = (alpha == 0 and a == 0) or (alpha == a and argb & 0xFFFFFF == (r << 16) | (g << 8) | b)
    differ += not same
if differ or opaque < width * height // 8:
    print(f"FAIL the window's icon: {differ} pixels differ from the desktop icon, {opaque} opaque"); sys.exit(1)
print(f"ok   the window's icon is the desktop icon: {width}x{height}, {opaque} opaque pixels, all alike")
PY
echo "all checks passed"
