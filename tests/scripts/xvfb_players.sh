#!/usr/bin/env bash
# Who plays, in the SDL window under Xvfb with real key presses (xdotool): each worm's "Player:"
# row on the new-game screen goes through Human and the computer's three levels with Right and
# Left and comes round again; the choice is there again after a restart, zulan.cfg stays the game's
# 69 bytes. Then a game of Hard against Hard recorded in the window plays back on the headless
# machine with every checkpoint matching.
# Usage: xvfb_players.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The digests of the two rows as the window shows them now, in `row0` and `row1`.
rows_shown() {
  local shot="$shots/players_rows.png"
  timeout 5 import -window "$window" "$shot" 2>/dev/null || return 1
  read -r row0 row1 < <(xvfb_shot rows "$shot")
}
row_differs() { rows_shown && eval "[ \"\$row$1\" != \"$2\" ]"; }
# The pointer over worm W's "Player:" label focuses the row and keeps clear of the text after it
# (the window shows the game's 320 x 200 enlarged to 960 x 720). The mouse focuses a field only when
# it moved both ways at once (the AND of its two motion counters), so the pointer comes in on a
# slant, again until the focus mark stands round the row.
focus_on_row() {
  local x=$(( (30 + 160 * $1) * 3 )) y=$(( 74 * 36 / 10 )) shot="$shots/players_focus.png"
  xdotool mousemove --window "$window" $(( x - 90 )) $(( y - 108 ))
  xdotool mousemove --window "$window" "$x" "$y"
  timeout 5 import -window "$window" "$shot" 2>/dev/null || return 1
  [ "$(xvfb_shot focus "$shot")" = $(( 2 + 4 * $1 )) ]
}
point_at_row() { xvfb_wait 60 "the focus on worm $(( $1 + 1 ))'s Player row" focus_on_row "$1" || fail "no focus on the row"; }
# KEY held until worm W's row shows something else; its new digest in `now`.
step_row() {
  local worm=$1 key=$2 before
  rows_shown || return 1
  before=$(eval "echo \$row$worm")
  xvfb_hold "$key" 60 "worm $((worm + 1))'s row to change after $key" row_differs "$worm" "$before" || return 1
  now=$(eval "echo \$row$worm")
}
cfg_is_69() {
  local size
  size=$(stat -c %s "$run/zulan.cfg" 2>/dev/null || echo 0)
  [ "$size" -eq 69 ] || fail "zulan.cfg is $size bytes after $1, not 69"
}
stop_game() {
  kill -TERM "$game_pid" 2>/dev/null || true
  local status=0
  wait "$game_pid" || status=$?
  [ "$status" -eq 0 ] || { fail "the game ended with status $status"; cat "$xvfb_work/stderr.txt"; }
}

# First run: both rows say Human. Worm 1's row: Right goes through three other texts and comes
# back to Human with the fourth; Left from Human is the last of them again (Hard).
xvfb_run_game
xvfb_to_new_game
point_at_row 0
rows_shown || fail "no shot of the rows"
human0=$row0 human1=$row1
seen_texts=("$human0")
for step in 1 2 3 4; do
  step_row 0 Right || { fail "Right did not change worm 1's row (step $step)"; break; }
  seen_texts+=("$now")
done
echo "worm 1's row with Right: ${seen_texts[*]}"
[ "${#seen_texts[@]}" -eq 5 ] && [ "${seen_texts[4]}" = "$human0" ] || fail "four Rights did not come back to Human"
distinct=$(printf '%s\n' "${seen_texts[@]:0:4}" | sort -u | wc -l)
[ "$distinct" -eq 4 ] || fail "the row showed $distinct different texts, not 4"
step_row 0 Left || fail "Left did not change worm 1's row"
hard0=$now
[ "$hard0" = "${seen_texts[3]}" ] || fail "Left from Human is not the last choice"
# Worm 2: one Right, the easy computer.
point_at_row 1
step_row 1 Right || fail "Right did not change worm 2's row"
easy1=$now
[ "$easy1" != "$human1" ] || fail "worm 2's row still says Human"
stop_game
cfg_is_69 "choosing the players"
grep -q '^player1 = hard' "$run/zulan.settings" 2>/dev/null || fail "zulan.settings does not keep worm 1 as hard"
grep -q '^player2 = easy' "$run/zulan.settings" 2>/dev/null || fail "zulan.settings does not keep worm 2 as easy"

# Second run: the same choices.
xvfb_run_game
xvfb_to_new_game
rows_shown || fail "no shot of the rows after the restart"
[ "$row0" = "$hard0" ] && [ "$row1" = "$easy1" ] || fail "the choices did not survive the restart"
stop_game
cfg_is_69 "a restart"

# Third run: Hard against Hard for this run only, recorded: the round plays on its own for a while,
# Esc ends it, and the recording plays back headless with every checkpoint matching.
replay="$xvfb_work/hard.zrp"
xvfb_run_game --record "$replay" --computer 1=hard --computer 2=hard
xvfb_to_new_game
round_shows() {
  import -window "$window" "$shots/players_round.png" 2>/dev/null || return 1
  read -r fire blue pink lit status < <(xvfb_shot kinds "$shots/players_round.png") || return 1
  [ "$status" -gt 20000 ] && [ "$blue" -lt 2000 ]
}
xvfb_hold Return 60 "the round's status bar" round_shows || fail "no round after Return"
cp "$shots/players_round.png" "$shots/players_round_start.png"
# The worms move with nobody at the keys: the arena changes from shot to shot.
round_moved() {
  round_shows && [ "$(xvfb_shot changed "$shots/players_round_start.png" "$shots/players_round.png")" -gt 200 ]
}
xvfb_wait 60 "the computer's worms to move" round_moved || fail "the worms did not move on their own"
scores_show() { xvfb_showing scores players_scores; }
xvfb_hold Escape 60 "the high-score table" scores_show || fail "Esc did not end the computers' game"
stop_game
cfg_is_69 "the computers' game"
grep -q '^player2 = easy' "$run/zulan.settings" 2>/dev/null || fail "--computer changed what zulan.settings keeps"
status=0
(cd "$xvfb_work" && exec "$game" --headless --replay "$replay") > "$xvfb_work/replay.txt" 2>&1 || status=$?
cat "$xvfb_work/replay.txt"
[ "$status" -eq 0 ] || fail "the headless replay ended with status $status"
grep -q "checkpoints matched" "$xvfb_work/replay.txt" || fail "the replay of the computers' game did not match"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
