#!/usr/bin/env bash
# Headless games between every pair of Hard, Normal, Easy and a plain baseline (it turns only when
# the cell ahead is taken, else heads for the nearest food): fixed seeds, 3 lives each, each kind on
# either side in turn, a round still going after twelve minutes of play counted as a draw. Prints per pair
# the games, wins, draws, the first kind's win share with its 95 % interval (Wilson), and the
# computer's time per decision (median, 99th percentile and worst, in microseconds; the
# worst of a busy machine is mostly the time its scheduler took the core away).
# Usage: bench/tournament.sh [BUILD_DIR]   (default build; zulan_tournament must be built)
#        GAMES=N sets the games per pair (default 30); JOBS=N the pairs played at once (default: cores).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
player="$build/zulan_tournament"
[ -x "$player" ] || { echo "missing $player: build it first (ZULAN_BENCH=ON)"; exit 1; }
games=${GAMES:-30}
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/zulan-tournament.XXXXXX")
trap 'rm -rf "$work"' EXIT

pairs=("hard baseline" "normal baseline" "easy baseline" "hard normal" "hard easy" "normal easy")
i=0
for pair in "${pairs[@]}"; do
  echo "$i $pair"
  i=$((i + 1))
done | xargs -P "$jobs" -L 1 sh -c '"$0" "$2" "$3" '"$games"' 1000 > "'"$work"'/$1.txt"' "$player"

echo "games per pair: $games; a computer worm decides after each step either worm takes, at most once a frame,"
echo "and a frame of the display lasts 14268 us"
awk '
  function share(w, n,   z, p, c, h) {
    z = 1.959964; p = w / n
    c = (p + z * z / (2 * n)) / (1 + z * z / n)
    h = z * sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n)
    return sprintf("%5.1f %% [%5.1f, %5.1f]", 100 * p, 100 * (c - h), 100 * (c + h))
  }
  function us(n) { return sprintf("%.0f", n / 1000) }
  {
    a = $1; b = $2; n = $3; wa = $4; wb = $5; d = $6
    printf "%-7s vs %-9s games %3d  wins %3d : %3d  draws %3d  %s wins %s\n", a, b, n, wa, wb, d, a, share(wa, n)
    printf "%20s decision time (us): %s median %s, 99 %% %s, worst %s over %d; %s median %s, 99 %% %s, worst %s over %d\n", "", a, us($8), us($9), us($10), $7, b, us($12), us($13), us($14), $11
    printf "%20s allocations during the rounds: %d, of them in decisions: %d\n", "", $15, $16
    if (a == "hard" && b == "baseline") { hard = wa; hardGames = n }
  }
  END { printf "hard beats baseline in %.0f %% of %d games\n", 100 * hard / hardGames, hardGames }
' "$work"/0.txt "$work"/1.txt "$work"/2.txt "$work"/3.txt "$work"/4.txt "$work"/5.txt
