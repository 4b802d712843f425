#!/usr/bin/env bash
# The real program in an SDL window under Xvfb, played with real key presses (xdotool): through
# the intro and the menu to the new-game screen with its panels, a round left with Esc, the
# high-score table with its fire, and back to the menu; then a second game whose table is ended by
# SIGTERM, which must still save that game's rows.
# Usage: xvfb_newgame.sh BUILD_DIR SOURCE_DIR   (ZULAN_XVFB_SHOTS=DIR keeps the screenshots)
set -euo pipefail
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start_for_game "${1:?build directory}"
# A table of low scores, so that every game's results enter it.
"$python" - "$run/zulan.hi" <<'PY'
import struct, sys
rows = b"".join(b"Old row " + struct.pack("<ihhH", -1000 - i, 0, 0, 0) for i in range(15))
open(sys.argv[1], "wb").write(b"zulnscore" + rows)
PY
xvfb_run_game


# shows NAME CONDITION: takes shots of the window as NAME.png until the arithmetic CONDITION holds
# of its counts (fire, blue, pink, lit, status: see tests/xvfb/shot.py).
shows() {
  shot="$shots/$1.png"
  xvfb_grab "$window" "$shot" || return 1
  read -r fire blue pink lit status < <(xvfb_shot kinds "$shot") || return 1
  (( $2 ))
}

# The new-game screen, without the high scores' fire.
xvfb_to_new_game
read -r fire blue pink lit status < <(xvfb_shot kinds "$xvfb_shot_file")
echo "setup screen ($xvfb_shot_file): $blue blue, $pink pink, $fire fire-coloured, $lit lit pixels"
[ "$fire" -lt 100 ] || fail "fire colours on the setup screen"

# Start: the round's status bar comes up over the arena. Once the round runs (its arena changes), end it
# with Esc: the high scores come up with their fire. Each key stays down until the game has taken it.
if xvfb_hold Return 60 "the round's status bar" shows newgame_round 'status > 20000 && blue < 2000'; then
  round_moved() {
    shows newgame_round_later 'status > 20000' &&
      [ "$(xvfb_shot changed "$shots/newgame_round.png" "$shots/newgame_round_later.png")" -gt 20 ]
  }
  xvfb_wait 60 "the round to run" round_moved || failures=$((failures + 1))
  echo "round ($shot): $status lit pixels in the status bar, $blue blue, $pink pink"
else
  failures=$((failures + 1))
fi
if xvfb_hold Escape 60 "the high-score table's fire" shows newgame_scores 'fire > 50000'; then
  echo "high scores ($shot): $fire fire-coloured, $lit lit pixels"
else
  failures=$((failures + 1))
fi

# Any key leaves the table: the menu again, in its own palette.
xvfb_hold_for space menu newgame_back

# A second game; SIGTERM while its table shows ends the program, and the table keeps its rows.
xvfb_hold_for Return setup newgame_setup2
if xvfb_hold Return 60 "the second round's status bar" shows newgame_round2 'status > 20000 && blue < 2000' &&
   xvfb_hold Escape 60 "the second high-score table" shows newgame_scores2 'fire > 50000'; then
  echo "second table ($shot): $fire fire-coloured"
else
  failures=$((failures + 1))
fi

kill -TERM "$game_pid" 2>/dev/null || true
status=0
wait "$game_pid" || status=$?
[ "$status" -eq 0 ] || { fail "the program ended with status $status"; cat "$xvfb_work/stderr.txt"; }
size=$(stat -c %s "$run/zulan.hi" 2>/dev/null || echo 0)
[ "$size" -eq 279 ] || fail "zulan.hi is $size bytes, not 279"
# Both games' rows: four of the players, the second game's two marked as new.
read -r players marked < <("$python" - "$run/zulan.hi" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()[9:]
rows = [data[i:i + 18] for i in range(0, 15 * 18, 18)]
players = [r for r in rows if r[:8] in (b"Player 1", b"Player 2")]
print(len(players), sum(1 for r in players if struct.unpack("<H", r[16:18])[0] & 3))
PY
) || true
[ "${players:-0}" -eq 4 ] && [ "${marked:-0}" -eq 2 ] ||
  fail "zulan.hi holds ${players:-no} rows of the players, ${marked:-none} of them new, not 4 and 2"

xvfb_report
