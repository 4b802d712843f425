#!/usr/bin/env bash
# What the real window costs, screen by screen: the game under Xvfb at 960 x 720, driven with key
# presses through the start-up log, the new-game screen, a round, the pause screen and the
# high-score table. For each it prints the share of one core the game used, the frames it built and
# the pictures that reached the window per second, the CPU time per picture shown, and the resident
# memory. Then how evenly the worms step in a round (zulan_window_game steps), and the window alone
# in each of its states (zulan_window_cpu, as bench/window_cpu.sh runs it).
# These are figures to read and compare, not a test: nothing here passes or fails.
# Usage: bench/window_figures.sh [BUILD_DIR] [-- GAME OPTIONS...]   (ZULAN_BENCH_SHOTS=DIR: shots)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
shift $(( $# > 0 ? 1 : 0 ))
[ "${1:-}" = "--" ] && shift
game_options=("$@")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed: scripts/deps.sh test installs it"; exit 1; }
done
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start 1280x1024

run="$xvfb_work/run"
mkdir -p "$run"
stats="$xvfb_work/stats"
(cd "$run" && ZULAN_WINDOW_STATS="$stats" exec "$build/zulan" "${game_options[@]}" >"$xvfb_work/stdout" 2>&1) &
game_pid=$!
trap 'kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; xvfb_cleanup' EXIT

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name '^Zulan' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "no Zulan window"; cat "$xvfb_work/stdout"; exit 1; }
xdotool mousemove --window "$window" 5 5
started=$(date +%s.%N)
press() { xdotool key --delay 60 "$@"; }
# Sleeps until $1 seconds after the window appeared.
at() { sleep "$(awk -v s="$started" -v t="$1" -v n="$(date +%s.%N)" 'BEGIN { d = s + t - n; print (d > 0 ? d : 0) }')"; }

ticks=$(getconf CLK_TCK)
# One reading: wall seconds, CPU ticks, frames built, pictures shown, resident kB.
sample() {
  local now cpu frames presents rss
  now=$(date +%s.%N)
  cpu=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
  frames=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' "$stats" 2>/dev/null || true)
  presents=$(sed -n 's/.*presents=\([0-9]*\).*/\1/p' "$stats" 2>/dev/null || true)
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$game_pid/status")
  echo "$now $cpu ${frames:-0} ${presents:-0} $rss"
}
# The counters are written once a second: a phase starts and ends just after a new line.
fresh_sample() {
  local before
  before=$(cat "$stats" 2>/dev/null || true)
  for _ in $(seq 1 60); do
    [ "$(cat "$stats" 2>/dev/null || true)" != "$before" ] && break
    sleep 0.02
  done
  sample
}
printf '%-16s %8s %10s %10s %12s %8s\n' state "cpu %" "built/s" "shown/s" "ms cpu/shown" "RSS MB"
# ZULAN_BENCH_SHOTS=DIR keeps a shot of each state, to see that the keys reached the screens.
measure() {  # $1 name, $2 seconds
  local a b
  a=$(fresh_sample)
  sleep "$2"
  b=$(fresh_sample)
  if [ -n "${ZULAN_BENCH_SHOTS:-}" ] && command -v import >/dev/null; then
    mkdir -p "$ZULAN_BENCH_SHOTS"
    import -window "$window" "$ZULAN_BENCH_SHOTS/${1// /_}.png" 2>/dev/null || true
  fi
  awk -v name="$1" -v t="$ticks" -v a="$a" -v b="$b" 'BEGIN {
    split(a, x, " "); split(b, y, " ");
    wall = y[1] - x[1]; cpu = (y[2] - x[2]) / t; shown = y[4] - x[4];
    printf "%-16s %8.1f %10.0f %10.1f %12.2f %8.1f\n", name, 100 * cpu / wall, (y[3] - x[3]) / wall,
           shown / wall, (shown > 0 ? 1000 * cpu / shown : 0), y[5] / 1024 }'
}

at 0.2
measure "start-up log" 1.2
at 5
measure "new-game" 4
press Return
at 11.5
measure "round" 5
press Pause
sleep 0.5
measure "pause" 4
xdotool key --delay 150 space
sleep 0.5
press Escape
sleep 1.5
measure "high scores" 4
renderer=$(sed -n "s/.*renderer=//p" "$stats")
peak=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$game_pid/status")
echo "renderer $renderer, peak resident $peak MB"
kill -TERM "$game_pid"
wait "$game_pid" 2>/dev/null || true

if [ -x "$build/zulan_window_game" ]; then
  echo "the first worm's steps in a round, timed by the game's clock (zulan_window_game steps 10):"
  (cd "$run" && rm -f zulan.cfg zulan.hi && "$build/zulan_window_game" steps "$build" 10 | grep -v '^ok' | sed 's/^/  /')
fi
if [ -x "$build/zulan_window_cpu" ]; then
  echo "the window alone (zulan_window_cpu 3), with the CPU time per picture shown:"
  "$build/zulan_window_cpu" 3 | awk '
    NR <= 2 { print "  " $0 (NR == 2 ? "  ms/picture" : ""); next }
    { printf "  %s  %10.2f\n", $0, ($6 > 0 ? 10 * $7 / $6 : 0) }'
fi
