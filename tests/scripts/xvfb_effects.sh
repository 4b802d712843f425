#!/usr/bin/env bash
# The wave, the spin, the puzzle, the snow and the lens in the real SDL window under Xvfb. The game
# is the one the headless end-to-end pilot plays (tests/e2e/effects_headless_test.cpp): it hands
# over its seed, its script and, for each of its shots, the stretch of time in which that effect
# (or the lens) is on the screen alone. That game is recorded headless with a shot every 20 ms
# through the first 1.5 s of each stretch; then, for each stretch, the recording is played in the
# window from the stretch's start on (--replay-from), and the window is looked at until it shows
# one of the recorded frames of the stretch.
# Usage: xvfb_effects.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "$build"
tests="$(cd "$build" && pwd)/zulan_tests"
[ -x "$tests" ] || { echo "missing $tests"; exit 1; }


# The pilot's game.
pilot="$xvfb_work/pilot"
mkdir -p "$pilot"
ZULAN_EFFECTS_GAME="$pilot" "$tests" --gtest_filter='EffectsRound.*' > "$xvfb_work/pilot.txt" 2>&1 ||
  { cat "$xvfb_work/pilot.txt"; echo "FAIL the pilot's game"; exit 1; }
seed=$(cat "$pilot/seed")
echo "the pilot's game: seed $seed"
cat "$pilot/effects.spans"

# Its script with the reference shots, in time order, recorded headless.
"$python" - "$pilot/effects.script" "$pilot/effects.spans" > "$run/effects.script" <<'PY'
import sys
lines = [(int(l.split()[0]), l.rstrip("\n")) for l in open(sys.argv[1]) if l.strip()]
for span in open(sys.argv[2]):
    name, start, end = span.split()
    start, end = int(start), int(end)
    for k, ms in enumerate(range(start, min(end, start + 1500) + 1, 20)):
        lines.append((ms, "%d shot ref_%s_%03d.bmp" % (ms, name[:-4], k)))
lines.sort(key=lambda l: l[0])
print("\n".join(l[1] for l in lines))
PY
(cd "$run" && exec "$game" --headless --seed "$seed" --script effects.script --record effects.zrp) \
  > "$xvfb_work/record.txt" 2>&1 || { cat "$xvfb_work/record.txt"; echo "FAIL the headless recording"; exit 1; }
tail -n 1 "$xvfb_work/record.txt"

# Looks at the window (at most 150 times) until it shows one of the reference frames: all but a few
# rows of the picture, sampled at the middle of each of its 320 x 200 pixels, equal to the frame in
# the colours of its palette as the window spreads them from 6 to 8 bits.
watch_window() {
  "$python" - "$window" "$run" "$1" "$2" "$xvfb_helpers" <<'PY'
import glob, sys
from PIL import Image
window, run, name, keep, helpers = sys.argv[1:6]
sys.path.insert(0, helpers)
from shot import grab

def rgb(bmp):
    img = Image.open(bmp)
    img.putpalette([v | (v >> 6) for v in img.getpalette()])
    return img.convert("RGB").tobytes()

refs = [(f, rgb(f)) for f in sorted(glob.glob("%s/ref_%s_*.bmp" % (run, name)))]
if not refs:
    print("no reference frames of", name)
    sys.exit(1)
capture = "%s/window_capture.png" % run
row = 320 * 3
best = 0
for attempt in range(150):
    try:
        if not grab(window, capture):
            continue
    except OSError:  # the window is not drawn yet
        continue
    seen = Image.open(capture).convert("RGB").resize((320, 200), Image.NEAREST).tobytes()
    for f, ref in refs:
        rows = sum(seen[r * row:(r + 1) * row] == ref[r * row:(r + 1) * row] for r in range(200))
        best = max(best, rows)
        if rows >= 196:
            Image.open(capture).save(keep)
            print("%s on the screen at look %d: %d of 200 rows as in %s" % (name, attempt + 1, rows,
                                                                             f.rsplit("/", 1)[1]))
            sys.exit(0)
print("%s never on the screen: at best %d of 200 rows as in one of its %d frames" % (name, best, len(refs)))
sys.exit(1)
PY
}

find_window() { xvfb_find_game_window || { fail "no Zulan window"; return 1; }; }

while read -r file start end; do
  name=${file%.bmp}
  (cd "$run" && exec "$game" --replay effects.zrp --replay-from "$start" > "$xvfb_work/watch_$name.txt" 2>&1) &
  watch_pid=$!
  if find_window; then
    watch_window "$name" "$shots/effects_window_$name.png" || fail "$name not seen in the window"
    xdotool key Escape
  fi
  status=0
  wait "$watch_pid" || status=$?
  [ "$status" -eq 0 ] || { fail "the replay of $name ended with status $status"; cat "$xvfb_work/watch_$name.txt"; }
  grep -q "stopped at frame" "$xvfb_work/watch_$name.txt" || fail "the replay of $name did not stop at the Esc"
done < "$pilot/effects.spans"

xvfb_report
