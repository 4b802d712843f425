#!/usr/bin/env bash
# Figures of the game over the network, printed, never judged:
#  1. the joining player's key-to-picture latency and the host's stream stalls per minute, with a
#     host in the real window (under its own Xvfb) and a headless joining player whose keys go
#     every quarter second, over links of 0, 60 +- 15 and 150 +- 30 ms each way with 0 % and 3 %
#     loss (tests/net/link.sh: network namespaces of its own; needs root);
#  2. the stream's bytes per second in a two-minute round (headless host and player, loopback);
#  3. a watcher catching up on a ten-minute game: it joins four fifths of the way through (a
#     headless host and player make the game far faster than it is played) and plays it all.
# Usage: bench/net_play.sh [BUILD_DIR] [SECONDS_PER_LINK]   (default build, 30 s)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-30}
here=$(cd "$(dirname "$0")/.." && pwd)
game="$build/zulan"
link="$here/tests/net/link.sh"
[ -x "$game" ] || { echo "missing $game: build it first"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zulan-netbench.XXXXXX")
cleanup() {
  [ -d "$work/link" ] && "$link" down "$work/link" || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A game: the intro skipped, "Play", the new-game screen taken as it is, then the worms steered.
start_game() {
  echo "3400 down Left Shift"
  echo "3700 up Left Shift"
  echo "6000 tap Return"
  echo "7000 tap Return"
}
# Keys for one worm every `step` ms from `from` to `to`.
steer() {
  local from=$1 to=$2 step=$3 t
  local keys=(Up Left Down Right)
  for ((t = from; t < to; t += step)); do echo "$t tap ${keys[$(((t / step) % 4))]}"; done
}
final() { sed -n 's/.*ended at frame \([0-9]*\), final checkpoint \([0-9a-f/]*\).*/\1 \2/p' "$1"; }

echo "== 1. key to picture and stalls (window host, headless joining player, ${seconds} s a link)"
if [ "$(id -u)" -ne 0 ] || ! command -v vde_switch wirefilter nft Xvfb >/dev/null 2>&1; then
  echo "skipped: needs root, vde2, nftables and Xvfb (scripts/deps.sh test)"
else
  display=:$((90 + $$ % 100))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
  # Keys from the main menu on, once the start-up and the intro, which read no keys, are over.
  steer 9000 $((9000 + seconds * 1000)) 250 > "$work/join.txt"
  printf '%-12s %-6s %s\n' "link" "loss" "what the joining player saw"
  for delay in "0 0" "60 15" "150 30"; do
    for loss in 0 3; do
      set -- $delay
      "$link" up "$work/link" "$1" "$2"
      [ "$loss" -gt 0 ] && "$link" loss "$work/link" "$loss"
      mkdir -p "$work/h" "$work/j"
      (cd "$work/h" && DISPLAY=$display SDL_AUDIODRIVER=dummy "$link" exec "$work/link" host "$game" --host 0 > out.txt 2>&1) &
      host=$!
      for _ in $(seq 400); do grep -q "hosting on UDP port" "$work/h/out.txt" 2>/dev/null && break; sleep 0.05; done
      port=$(sed -n 's/.*hosting on UDP port \([0-9]*\).*/\1/p' "$work/h/out.txt")
      (cd "$work/j" && "$link" exec "$work/link" join "$game" --headless --join "10.231.0.1:$port" --script "$work/join.txt" > out.txt 2>&1) &
      joiner=$!
      sleep $((seconds + 9))
      # The host's window is closed as a player closes it: the game ends and so does the joiner's.
      pkill -TERM -P "$host" -x zulan 2>/dev/null || true
      for p in $(pgrep -f "^$game --host 0" || true); do kill -TERM "$p" 2>/dev/null || true; done
      wait "$host" 2>/dev/null || true
      wait "$joiner" 2>/dev/null || true
      seen=$(sed -n 's/^zulan: the link: //p' "$work/j/out.txt")
      printf '%-12s %-6s %s\n' "$1+-$2 ms" "$loss %" "${seen:-(no figures: $(tail -n 1 "$work/j/out.txt"))}"
      "$link" down "$work/link"
      rm -rf "$work/h" "$work/j" "$work/link"
    done
  done
fi

echo "== 2. the stream in a round (headless, loopback)"
mkdir -p "$work/r/h" "$work/r/j"
{ start_game; steer 9000 129000 300 | sed 's/Up$/W/; s/Left$/A/; s/Down$/S/; s/Right$/D/'; echo "129000 close"; } > "$work/r/host.txt"
steer 9000 129000 370 > "$work/r/join.txt"
(cd "$work/r/h" && "$game" --headless --seed 3 --host 0 --script "$work/r/host.txt" > out.txt 2>&1) &
host=$!
for _ in $(seq 400); do grep -q "hosting on UDP port" "$work/r/h/out.txt" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/.*hosting on UDP port \([0-9]*\).*/\1/p' "$work/r/h/out.txt")
(cd "$work/r/j" && "$game" --headless --join "127.0.0.1:$port" --script "$work/r/join.txt" > out.txt 2>&1)
wait "$host"
line=$(grep "the game ended" "$work/r/h/out.txt")
frames=$(echo "$line" | sed -n 's/.*ended at frame \([0-9]*\).*/\1/p')
stream=$(echo "$line" | sed -n 's/.*; \([0-9]*\) bytes of stream.*/\1/p')
sent=$(echo "$line" | sed -n 's/.*, \([0-9]*\) bytes sent.*/\1/p')
awk -v f="$frames" -v s="$stream" -v w="$sent" 'BEGIN {
  secs = f / 70.086
  printf "%d frames (%.0f s of play, most of it a round): stream %d bytes, %.0f bytes a second; on the wire %d bytes, %.0f a second\n", f, secs, s, s / secs, w, w / secs }'

echo "== 3. a watcher catching up on a ten-minute game (headless, loopback)"
mkdir -p "$work/c/h" "$work/c/j" "$work/c/w"
{ start_game; steer 9000 600000 450 | sed 's/Up$/W/; s/Left$/A/; s/Down$/S/; s/Right$/D/'; echo "600000 close"; } > "$work/c/host.txt"
steer 9000 600000 530 > "$work/c/join.txt"
run_game() {  # $1: seconds after the player joined that the watcher joins (empty: none)
  rm -f "$work"/c/{h,j,w}/out.txt
  (cd "$work/c/h" && "$game" --headless --seed 4 --host 0 --script "$work/c/host.txt" > out.txt 2>&1) &
  local host=$!
  for _ in $(seq 400); do grep -q "hosting on UDP port" "$work/c/h/out.txt" 2>/dev/null && break; sleep 0.05; done
  local port
  port=$(sed -n 's/.*hosting on UDP port \([0-9]*\).*/\1/p' "$work/c/h/out.txt")
  local t0
  t0=$(date +%s.%N)
  (cd "$work/c/j" && "$game" --headless --join "127.0.0.1:$port" --script "$work/c/join.txt" > out.txt 2>&1) &
  local joiner=$!
  if [ -n "$1" ]; then
    sleep "$1"
    local w0
    w0=$(date +%s.%N)
    (cd "$work/c/w" && "$game" --headless --watch "127.0.0.1:$port" > out.txt 2>&1) &
    local watcher=$!
  fi
  wait "$host"
  local hostEnd
  hostEnd=$(date +%s.%N)
  wait "$joiner"
  if [ -n "$1" ]; then
    wait "$watcher" || { echo "the watcher ended with: $(tail -n 1 "$work/c/w/out.txt")"; return; }
    local wEnd
    wEnd=$(date +%s.%N)
    awk -v t0="$t0" -v w0="$w0" -v he="$hostEnd" -v we="$wEnd" -v f="$(final "$work/c/w/out.txt")" 'BEGIN {
      printf "the host made the game in %.1f s; a watcher joining %.1f s in played all %s frames in %.1f s and ended %.2f s after the host\n", he - t0, w0 - t0, f, we - w0, we - he }'
  else
    awk -v t0="$t0" -v he="$hostEnd" 'BEGIN { printf "%.2f\n", he - t0 }'
  fi
}
made=$(run_game "")
run_game "$(awk -v m="$made" 'BEGIN { printf "%.2f", m * 0.8 }')"
