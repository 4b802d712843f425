#!/usr/bin/env bash
# Records a ten-minute two-player game on the headless machine (a generated script: both worms
# steered all the time, a game ended with Esc every hundred seconds and a new one started), prints
# the size of the replay, then plays it back with --timedemo on one core and prints the figures.
# Usage: bench/timedemo.sh [BUILD_DIR]   (default build; the game must be built)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
game="$build/zulan"
[ -x "$game" ] || { echo "missing $game: build it first"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zulan-timedemo.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ten minutes: the intro skipped with a held key and "Play" chosen in the menu, then a key every 0.2
# to 0.9 s for one of the worms, Esc every 100 s, the table left with Space, "Play" again in the
# menu and a new game started with Return.
keys=(Up Down Left Right W A S D)
RANDOM=14
{
  echo "3400 down Left Shift"
  echo "3700 up Left Shift"
  echo "6000 tap Return"
  echo "7000 tap Return"
  t=9000
  next_game=104000
  while [ "$t" -lt 600000 ]; do
    if [ "$t" -ge "$next_game" ]; then
      echo "$t tap Escape"
      echo "$((t + 4000)) tap Space"
      echo "$((t + 6000)) tap Return"
      echo "$((t + 7000)) tap Return"
      t=$((t + 9000))
      next_game=$((next_game + 100000))
      continue
    fi
    echo "$t tap ${keys[$((RANDOM % 8))]}"
    t=$((t + 200 + RANDOM % 700))
  done
  echo "600000 close"
} > "$work/game.txt"

(cd "$work" && "$game" --headless --seed 1 --script game.txt --max-ms 601000 --record game.zrp > record.txt)
tail -n 1 "$work/record.txt"
size=$(stat -c %s "$work/game.zrp")
echo "replay of a ten-minute game: $size bytes ($((size / 1024)) KiB)"

one_core=()
command -v taskset >/dev/null 2>&1 && one_core=(taskset -c 0)
for i in 1 2 3; do
  (cd "$work" && "${one_core[@]}" "$game" --headless --replay game.zrp --timedemo)
done
