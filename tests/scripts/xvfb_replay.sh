#!/usr/bin/env bash
# A game played with real key presses (xdotool) in the SDL window under Xvfb with --record, then
# played back on the headless machine: every checkpoint matches, the high-score table the replay
# leaves is the one the window run wrote, and the player's directory is not touched by the replay.
# Then the same replay played back in the window, stopped with Esc, and ended by each signal that
# ends a program from outside, which takes the replay's scratch directory with it.
# Usage: xvfb_replay.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"


# Whether the window shows what `test` says of its measures (fire, blue, pink).
fire=0 blue=0 pink=0
shows() {
  xvfb_grab "$window" "$shots/replay_wait.png" || return 1
  # Pixels by kind (see shot.py kinds): fire, the first player's blue panel, the second's pink one.
  read -r fire blue pink _ < <(xvfb_shot kinds "$shots/replay_wait.png") || return 1
  eval "$1"
}
# Looks at the window until it shows `test`; hold_for keeps KEY down until then (a tap may come
# and go between two looks of a busy game at its keyboard).
wait_for() { xvfb_wait 60 "$1" shows "$2" || fail "no $1 on the screen ($fire fire, $blue blue, $pink pink)"; }
hold_for() { xvfb_hold "$1" 60 "$2" shows "$3" || fail "no $2 on the screen ($fire fire, $blue blue, $pink pink)"; }

find_window() { xvfb_find_game_window || { fail "no Zulan window"; return 1; }; }

replay="$xvfb_work/game.zrp"
(cd "$run" && exec "$game" --record "$replay" > "$xvfb_work/stdout.txt" 2> "$xvfb_work/stderr.txt") &
game_pid=$!
find_window || exit 1

press() { xdotool key --delay 60 "$@"; }
# Through the intro and the menu to the setup screen (its two large panels), a round (two small
# worms) with both worms steered and a screenshot, Esc, the high-score table (its fire), back to
# the menu.
xvfb_to_new_game
hold_for Return "round" '[ "$blue" -lt 2000 ] && [ "$pink" -lt 2000 ] && [ "$fire" -lt 100 ]'
# The steering is only input for the recording, spread over the round; nothing waits on it.
for key in Up w Left a Down s Right d; do press "$key"; sleep 0.3; done
xvfb_hold F12 60 "the screenshot file" test -f "$run/Zulancap.bmp" || fail "no Zulancap.bmp after F12"
hold_for Escape "high-score table" '[ "$fire" -gt 50000 ]'
xvfb_hold_for space menu replay_menu_after_table

# What a window manager's close comes down to: the program ends the normal way and saves the replay.
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
[ "$status" -eq 0 ] || { fail "the recording ended with status $status"; cat "$xvfb_work/stderr.txt"; }
tail -n 1 "$xvfb_work/stdout.txt"
[ -s "$replay" ] || { fail "no replay written"; exit 1; }
[ ! -e "$replay.part" ] || fail "the temporary file $replay.part is left behind"
[ -f "$run/zulan.hi" ] || fail "the window run wrote no zulan.hi"
[ -f "$run/Zulancap.bmp" ] || fail "F12 in the window run saved no Zulancap.bmp"

# The replay on the headless machine, from another directory holding other files of the player.
player="$xvfb_work/player"
out="$xvfb_work/replay_out"
mkdir -p "$player"
printf 'not a score table' > "$player/zulan.hi"
printf 'not a configuration' > "$player/zulan.cfg"
status=0
(cd "$player" && exec "$game" --headless --replay "$replay" --replay-dir "$out") > "$xvfb_work/replay.txt" 2>&1 ||
  status=$?
cat "$xvfb_work/replay.txt"
[ "$status" -eq 0 ] || fail "the headless replay ended with status $status"
grep -q "checkpoints matched" "$xvfb_work/replay.txt" || fail "the headless replay did not report its checkpoints"
cmp -s "$out/zulan.hi" "$run/zulan.hi" || fail "the replay's high-score table differs from the window run's"
cmp -s "$out/Zulancap.bmp" "$run/Zulancap.bmp" || fail "the replay's screenshot differs from the window run's"
[ "$(cat "$player/zulan.hi")" = "not a score table" ] || fail "the replay changed the player's zulan.hi"
[ "$(cat "$player/zulan.cfg")" = "not a configuration" ] || fail "the replay changed the player's zulan.cfg"
[ ! -e "$player/Zulancap.bmp" ] || fail "the replay wrote a screenshot into the player's directory"

# The same replay in the window, at the recorded pace: it shows the screens the recorded run went
# through on its way into the game (each for as long as that run took to see it), and Esc stops it.
(cd "$player" && exec "$game" --replay "$replay" > "$xvfb_work/watch.txt" 2>&1) &
watch_pid=$!
game_pid=$watch_pid
find_window || exit 1
replay_showing() {
  xvfb_showing intro replay_window || [ "$seen" = menu ] || [ "$seen" = setup ]
}
xvfb_wait 60 "the intro, the menu or the setup screen in the replay window" replay_showing ||
  fail "the replay window showed none of the screens before the round (last: ${seen:-nothing})"
replay_stopped() { ! kill -0 "$watch_pid" 2>/dev/null; }
xvfb_hold Escape 60 "the window replay to stop" replay_stopped || fail "Esc did not stop the window replay"
status=0
wait "$watch_pid" || status=$?
cat "$xvfb_work/watch.txt"
[ "$status" -eq 0 ] || fail "the window replay ended with status $status after Esc"
grep -q "stopped at frame" "$xvfb_work/watch.txt" || fail "the window replay did not say where it stopped"

# A signal that ends the window replay (a terminal that closes, Ctrl+\\, Ctrl+C, kill) removes its
# scratch directory first; the program still ends by that signal.
for signal in HUP QUIT INT TERM; do
  scratch="$xvfb_work/tmp-$signal"
  mkdir -p "$scratch"
  (cd "$player" && TMPDIR="$scratch" exec "$game" --replay "$replay" > "$xvfb_work/watch.txt" 2>&1) &
  watch_pid=$!
  game_pid=$watch_pid
  find_window || exit 1
  xvfb_ended_by_signal "$watch_pid" "$signal" "$scratch" "the window replay"
done

xvfb_report
