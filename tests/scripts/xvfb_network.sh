#!/usr/bin/env bash
# A game over the network in two SDL windows under one Xvfb, driven by xdotool: one hosts, the
# other joins over the loopback. The host's keys take it into a round; Pause pressed in the joining
# window pauses the host's game, and both windows show it paused. Both titles say where the game
# is played and the round trip. When the host's window closes, the joining one says so, ends with
# status 0, and its last picture and game are the host's (the final checkpoint's digests).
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

# Pause from the joining window: the host's game stops, and the two windows come to show the same.
xdotool mousemove --window "$join_window" 5 5
xdotool windowfocus --sync "$join_window"
xdotool key Pause
# "Game Paused" in red in the middle of the picture (its stars go on moving).
paused_in() {
  xvfb_grab "$1" "$shots/$2.png" || return 1
  local red
  red=$("$python" - "$shots/$2.png" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB").resize((320, 200), Image.NEAREST)
px = img.load()
print(sum(1 for y in range(96, 110) for x in range(110, 210) if px[x, y][0] > 180 and px[x, y][1] < 80 and px[x, y][2] < 80))
PY
)
  [ "$red" -gt 40 ]
}
both_paused() { paused_in "$host_window" net_host && paused_in "$join_window" net_join; }
if xvfb_wait 60 "the game paused in both windows" both_paused; then
  echo "ok   the game is paused in both windows ($shots/net_host.png, $shots/net_join.png)"
else
  fail "the game is not paused in both windows"
fi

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
