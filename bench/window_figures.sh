#!/usr/bin/env bash
# What the real window costs, screen by screen: the game under Xvfb at 960 x 720, played with key
# presses the way a player goes (tests/xvfb/xvfb_session.bash): the start-up log, the intro, the
# main menu, the new-game screen, a round, the pause screen and the high-score table. For each it
# prints the share of one core the game used, the frames it built and the pictures that reached
# the window per second, the CPU time per picture shown, and the resident memory. Then how evenly
# the worms step in a round (zulan_window_game steps), and the window alone in each of its states
# (zulan_window_cpu, as bench/window_cpu.sh runs it).
# These are figures to read and compare, not a test: nothing here passes or fails. A game from
# before the intro and the menu (it opens on the new-game screen) is measured without them, so an
# older build can be measured beside a newer one.
# Usage: bench/window_figures.sh [BUILD_DIR] [-- GAME OPTIONS...]   (ZULAN_BENCH_SHOTS=DIR: shots)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
shift $(( $# > 0 ? 1 : 0 ))
[ "${1:-}" = "--" ] && shift
game_options=("$@")
source "$source_dir/tests/xvfb/xvfb_session.bash"
[ -n "${ZULAN_BENCH_SHOTS:-}" ] && export ZULAN_XVFB_SHOTS=$ZULAN_BENCH_SHOTS
xvfb_start_for_game "$build"

# The game with the benchmark's counters (bench/window_stats.cpp) writes them (frames built,
# pictures shown) to this file ten times a second; an older build's game wrote them itself.
stats="$xvfb_work/stats"
[ -x "$build/zulan_window_stats" ] && game="$build/zulan_window_stats"
ZULAN_WINDOW_STATS="$stats" xvfb_run_game "${game_options[@]}"
trap 'kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; xvfb_cleanup' EXIT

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
# The counters are written ten times a second: a phase starts and ends just after a new line.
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
measure() {  # $1 name, $2 seconds
  local a b
  a=$(fresh_sample)
  sleep "$2"
  b=$(fresh_sample)
  awk -v name="$1" -v t="$ticks" -v a="$a" -v b="$b" 'BEGIN {
    split(a, x, " "); split(b, y, " ");
    wall = y[1] - x[1]; cpu = (y[2] - x[2]) / t; shown = y[4] - x[4];
    printf "%-16s %8.1f %10.0f %10.1f %12.2f %8.1f\n", name, 100 * cpu / wall, (y[3] - x[3]) / wall,
           shown / wall, (shown > 0 ? 1000 * cpu / shown : 0), y[5] / 1024 }'
}
# Waits quietly (the helpers report each screen; here only the figures are wanted).
quiet() { "$@" > "$xvfb_work/steps.txt" || { cat "$xvfb_work/steps.txt"; exit 1; }; }
# shows NAME CONDITION: a shot as NAME.png whose counts (fire, blue, pink, lit, status: see
# tests/xvfb/shot.py kinds) meet the arithmetic CONDITION.
shows() {
  local shot="$shots/$1.png" fire blue pink lit status
  xvfb_grab "$window" "$shot" || return 1
  read -r fire blue pink lit status < <(xvfb_shot kinds "$shot") || return 1
  (( $2 ))
}
first_screen() { xvfb_showing intro intro_word || [ "$seen" = setup ]; }

measure "start-up log" 1.2
quiet xvfb_wait 60 "the intro or the new-game screen" first_screen
if [ "$seen" = intro ]; then
  measure "intro" 1
  quiet xvfb_hold_for Shift_L menu menu
  # The intro's wipe shrinks away over the menu's first second.
  sleep 1.5
  measure "main menu" 4
  quiet xvfb_hold_for Return setup newgame_setup
fi
measure "new-game" 4
quiet xvfb_hold Return 60 "the round's status bar" shows round 'status > 20000 && blue < 2000'
# The ready phase (under two seconds) goes before the worms run.
sleep 2.5
measure "round" 5
quiet xvfb_hold Pause 60 "the pause screen" shows pause 'status < 2000'
measure "pause" 4
quiet xvfb_hold space 60 "the round again" shows round_again 'status > 20000'
quiet xvfb_hold Escape 60 "the high-score table's fire" shows scores 'fire > 50000'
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
