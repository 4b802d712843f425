#!/usr/bin/env bash
# A game over the network in two SDL windows under one Xvfb, driven by xdotool: one hosts, the
# other joins over the loopback. The host's keys take it into a round, while the joining window
# follows it. Both titles say where the game is played and the round trip. When the host's window
# closes, the joining one says so, ends with status 0, and its last picture and game are the
# host's (the final checkpoint's digests, of the picture and of the game).
# Usage: xvfb_network.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"

mkdir -p "$run/host" "$run/join"
# The host keeps playing while the pointer (and so the keyboard) is over the other window.
(cd "$run/host" && exec "$game" --host 0 --no-focus-pause --scale 2 > "$xvfb_work/host.txt" 2>&1) &
host_pid=$!
port_line() { grep -q "hosting on UDP port" "$xvfb_work/host.txt" 2>/dev/null; }
xvfb_wait 60 "the host's port" port_line || { cat "$xvfb_work/host.txt"; exit 1; }
port=$(sed -n 's/.*hosting on UDP port \([0-9]*\).*/\1/p' "$xvfb_work/host.txt")
host_window=$(timeout 60 xdotool search --sync --onlyvisible --name 'hosting on UDP port' | head -n 1 || true)
[ -n "$host_window" ] || { fail "no host window"; xvfb_report; }

(cd "$run/join" && exec "$game" --join "127.0.0.1:$port" --scale 2 > "$xvfb_work/join.txt" 2>&1) &
join_pid=$!
join_window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Zulan - playing at' | head -n 1 || true)
[ -n "$join_window" ] || { fail "no joining window"; cat "$xvfb_work/join.txt"; xvfb_report; }
# Side by side; the keyboard goes to the window that has the focus.
xdotool windowmove "$host_window" 0 0
xdotool windowmove "$join_window" 640 0

# The host's keyboard: through the intro and the menu into a round.
game_pid=$host_pid
window=$host_window
xdotool mousemove --window "$window" 5 5
xdotool windowfocus --sync "$window"
xvfb_to_new_game
in_round() {
  xvfb_grab "$host_window" "$shots/net_round.png" || return 1
  read -r _ blue pink _ < <(xvfb_shot kinds "$shots/net_round.png") || return 1
  [ "$blue" -lt 2000 ] && [ "$pink" -lt 2000 ]
}
xvfb_hold Return 60 "the round" in_round || { fail "the host's game did not start a round"; xvfb_report; }
echo "ok   a round in the host's window"

host_title=$(xdotool getwindowname "$host_window")
join_title=$(xdotool getwindowname "$join_window")
[[ "$host_title" == *"player 2 joined, round trip "*" ms"* ]] || fail "the host's title: $host_title"
[[ "$join_title" == *"playing at 127.0.0.1:$port, round trip "*" ms"* ]] || fail "the joining title: $join_title"
echo "ok   titles: \"$host_title\" and \"$join_title\""

# The host's window closes: the host plays no more, and the joining machine ends normally.
kill -TERM "$host_pid"
wait "$host_pid" || fail "the host ended with status $?"
status=0
wait "$join_pid" || status=$?
[ "$status" -eq 0 ] || fail "the joining machine ended with status $status"
grep -q "has left" "$xvfb_work/join.txt" || { fail "the joining machine did not say the host left"; cat "$xvfb_work/join.txt"; }
final() { sed -n 's/.*ended at frame \([0-9]*\), final checkpoint \([0-9a-f/]*\).*/\1 \2/p' "$1"; }
host_final=$(final "$xvfb_work/host.txt")
join_final=$(final "$xvfb_work/join.txt")
[ -n "$host_final" ] && [ "$host_final" = "$join_final" ] ||
  fail "the last checkpoints differ: host \"$host_final\", joining \"$join_final\""
echo "ok   both ended on frame and checkpoint $host_final"
xvfb_report
