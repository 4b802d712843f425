#!/usr/bin/env bash
# A game over the network in two SDL windows under one Xvfb, driven by xdotool: one hosts, the
# other joins over the loopback. The host's keys take it into a round, while the joining window
# follows it. Pause pressed in the joining window pauses the host's game, and both windows show
# its pause screen; Pause there again ends it, as a Pause on the host's own keyboard does. A
# watcher's Pause does nothing: the game goes on, and the watcher is not let go for it; a signal
# that ends a watching window takes its scratch directory with it. Both
# titles say where the game is played and the round trip. When the host's window closes, the
# joining one says so, ends with status 0, and its last picture and game are the host's (the final
# checkpoint's digests, of the picture and of the game).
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

# xvfb_showing_in WINDOW NAME KIND: a shot of WINDOW as $shots/NAME.png shows the screen KIND.
xvfb_showing_in() {
  xvfb_grab "$1" "$shots/$2.png" || return 1
  [ "$(xvfb_shot screen "$shots/$2.png")" = "$3" ]
}
# The round in WINDOW: no pause screen, and the status bar across the top.
round_in() {
  ! xvfb_showing_in "$1" "$2" paused || return 1
  local status
  read -r _ _ _ _ status < <(xvfb_shot kinds "$shots/$2.png") || return 1
  [ "$status" -gt 2000 ]
}
both_paused() { xvfb_showing_in "$host_window" net_host_paused paused && xvfb_showing_in "$join_window" net_join_paused paused; }
both_in_round() { round_in "$host_window" net_host_round && round_in "$join_window" net_join_round; }
# The keyboard goes to the joining window alone (the host does not pause on losing it): a Pause
# the host's window took would pause the host's game by itself.
keys_to() {
  xdotool mousemove --window "$1" 5 5
  xdotool windowfocus --sync "$1"
  [ "$(xdotool getwindowfocus)" = "$1" ] || { fail "the keyboard did not go to window $1"; xvfb_report; }
}

# Pause from the joining window: the host's game stops, and the two windows come to show it.
keys_to "$join_window"
if xvfb_hold Pause 60 "the game paused in both windows" both_paused; then
  echo "ok   Pause in the joining window: the game is paused in both ($shots/net_host_paused.png, $shots/net_join_paused.png)"
else
  fail "Pause in the joining window: the game is not paused in both windows"
fi
# Pause again in the joining window ends the pause in both.
if xvfb_hold Pause 60 "the round again in both windows" both_in_round; then
  echo "ok   Pause again in the joining window: the round goes on in both ($shots/net_host_round.png, $shots/net_join_round.png)"
else
  fail "Pause again in the joining window: the round did not go on in both windows"
fi

# watch SCRATCH: a watching window, its scratch directory in SCRATCH: sets `watch_pid` and
# `watch_window`.
mkdir -p "$run/watch"
watch() {
  mkdir -p "$1"
  (cd "$run/watch" && TMPDIR="$1" exec "$game" --watch "127.0.0.1:$port" --scale 2 > "$xvfb_work/watch.txt" 2>&1) &
  watch_pid=$!
  watch_window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Zulan - watching at' | head -n 1 || true)
  [ -n "$watch_window" ] || { fail "no watching window"; cat "$xvfb_work/watch.txt"; xvfb_report; }
}

# A watcher's Pause, then its Esc, which ends its watching: it went by the watcher's window in
# that order, so when the host hears the watcher leave, all it ever sent has come.
watch "$xvfb_work/tmp-watch"
xdotool windowmove "$watch_window" 0 500
keys_to "$watch_window"
xdotool key Pause Escape
status=0
wait "$watch_pid" || status=$?
[ "$status" -eq 0 ] || { fail "the watcher ended with status $status"; cat "$xvfb_work/watch.txt"; }
[ -z "$(ls -A "$xvfb_work/tmp-watch")" ] || fail "Esc left the watcher's scratch directory: $(ls -A "$xvfb_work/tmp-watch")"
watcher_left() { grep -q "the watcher at .* has left" "$xvfb_work/host.txt"; }
xvfb_wait 60 "the host to hear the watcher leave" watcher_left || { fail "the host did not hear the watcher leave"; cat "$xvfb_work/host.txt"; }
if grep -q "let go of" "$xvfb_work/host.txt"; then fail "the host let a peer go: $(grep "let go of" "$xvfb_work/host.txt")"; fi
if round_in "$host_window" net_host_watched; then
  echo "ok   a watcher's Pause: the host's game goes on ($shots/net_host_watched.png)"
else
  fail "a watcher's Pause: the host's game does not go on ($shots/net_host_watched.png)"
fi

# A signal that ends a watching window (a terminal that closes, Ctrl+\\, Ctrl+C, kill) takes the
# directory of the host's start-up files with it; the program still ends by that signal.
for signal in HUP QUIT INT TERM; do
  before=$failures
  watch "$xvfb_work/tmp-$signal"
  xvfb_ended_by_signal "$watch_pid" "$signal" "$xvfb_work/tmp-$signal" "the watching window"
  [ "$failures" -ne "$before" ] || echo "ok   SIG$signal ends a watching window and takes its scratch directory"
done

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
