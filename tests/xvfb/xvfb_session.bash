# Sourced by the Xvfb scripts: starts a private X server and points DISPLAY at it.
# Exits 77 (skipped) when there is no Xvfb on this machine.
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: skipped (scripts/deps.sh test installs it)"
  exit 77
fi

# In the sanitizer build: the system's libraries behind the window (D-Bus, the OpenGL driver that
# is tried and unloaded again) keep allocations to the end of the process. Address errors are
# still reported; only the leak report at exit is left out.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

xvfb_helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
xvfb_work=$(mktemp -d "${TMPDIR:-/tmp}/zulan-xvfb.XXXXXX")
xvfb_pid=""
xvfb_shot_pid=""
xvfb_cleanup() {
  # (A killed server's status would end the script here under `set -e`.)
  if [ -n "$xvfb_shot_pid" ]; then kill "$xvfb_shot_pid" 2>/dev/null; wait "$xvfb_shot_pid" 2>/dev/null || true; fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$xvfb_work"
}
trap xvfb_cleanup EXIT

# Failed checks: `fail WHAT` says which and counts it; `xvfb_report` ends the script with the
# count (status 1) or with "all checks passed".
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
xvfb_report() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# $1: screen size, e.g. 1280x1024
xvfb_start() {
  local fifo="$xvfb_work/displayfd"
  mkfifo "$fifo"
  # No auto-repeat: a script holds a key down until the game has taken it (see xvfb_hold).
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset -r 3>"$fifo" 2>"$xvfb_work/xvfb.log" &
  xvfb_pid=$!
  local number=""
  read -r -t 20 number <"$fifo" || true
  if [ -z "$number" ]; then
    echo "Xvfb did not start:"
    cat "$xvfb_work/xvfb.log"
    exit 1
  fi
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
  export SDL_VIDEODRIVER=x11
  # The checks measure the window as the game makes it, not as the environment overrides it.
  unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
}

# A Python with the imaging library in `python`: every python3 on PATH is tried in its order (a
# Python of one's own, first on PATH, may not have it).
xvfb_find_python() {
  python=""
  local candidate
  while IFS= read -r candidate; do
    if "$candidate" -c 'import PIL' 2>/dev/null; then python=$candidate; break; fi
  done < <(type -ap python3)
  [ -n "$python" ] || { echo "python3-pil is needed: scripts/deps.sh test installs it"; exit 1; }
}

# One shot.py for all of a script's looks at the screen (its serve mode), started once the X
# server runs: a wait that looks several times a second then starts no process per look. Its
# pipes are opened in the script's own shell, so the command substitutions below reach it too.
xvfb_start_shots() {
  [ -n "$xvfb_shot_pid" ] && return 0
  mkfifo "$xvfb_work/shot.in" "$xvfb_work/shot.out"
  "$python" "$xvfb_helpers/shot.py" serve <"$xvfb_work/shot.in" >"$xvfb_work/shot.out" &
  xvfb_shot_pid=$!
  exec {xvfb_shot_in}>"$xvfb_work/shot.in" {xvfb_shot_out}<"$xvfb_work/shot.out"
}

# xvfb_ask WORD...: one question to the shot server; its answer in `xvfb_answer`. Fails on an
# "error" answer (a window that went away, a shot not there).
xvfb_ask() {
  local IFS=$'\t'
  printf '%s\n' "$*" >&"$xvfb_shot_in"
  IFS= read -r -t 30 xvfb_answer <&"$xvfb_shot_out" || { echo "FAIL the shot server did not answer"; exit 1; }
  [ "${xvfb_answer%% *}" != error ]
}

# What a screenshot shows, by the questions of tests/xvfb/shot.py: xvfb_shot WHAT FILE... prints
# its answer on one line.
xvfb_shot() {
  xvfb_ask "$@" || return 1
  printf '%s\n' "$xvfb_answer"
}

# xvfb_grab WINDOW FILE: a shot of the window as FILE (PNG); fails when the window is not there.
xvfb_grab() {
  xvfb_ask grab "$1" "$2"
}

# xvfb_wait SECONDS WHAT COMMAND...: runs COMMAND again and again until it succeeds. After SECONDS
# without success it says what it was waiting for and fails. The waits are generous: a loaded
# machine is slow, not wrong.
xvfb_wait() {
  local xvfb_seconds=$1 xvfb_what=$2
  shift 2
  local xvfb_deadline=$((SECONDS + xvfb_seconds))
  until "$@"; do
    if [ "$SECONDS" -ge "$xvfb_deadline" ]; then
      echo "FAIL waited $xvfb_seconds s for $xvfb_what"
      return 1
    fi
    sleep 0.05
  done
}

# xvfb_hold KEY SECONDS WHAT COMMAND...: holds KEY down until COMMAND succeeds (see xvfb_wait),
# then lets go. The game only sees a key that is down when it looks at the keyboard, and a busy
# machine may look later than a quick tap lasts.
xvfb_hold() {
  # (Names of its own: the command may set variables of the caller's.)
  local xvfb_key=$1 xvfb_taken=0
  xdotool keydown "$xvfb_key"
  xvfb_wait "${@:2}" || xvfb_taken=1
  xdotool keyup "$xvfb_key"
  return $xvfb_taken
}

# xvfb_ended_by_signal PID SIGNAL SCRATCH WHAT: sends SIGNAL (HUP, QUIT, INT, TERM) to the game
# PID, which must end by it and leave its scratch directory SCRATCH empty; WHAT names the game in
# a failure.
xvfb_ended_by_signal() {
  local xvfb_status=0
  kill -"$2" "$1"
  wait "$1" || xvfb_status=$?
  [ "$xvfb_status" -eq $((128 + $(kill -l "$2"))) ] || fail "$4 ended with status $xvfb_status on SIG$2"
  [ -z "$(ls -A "$3")" ] || fail "SIG$2 left the scratch directory of $4: $(ls -A "$3")"
}

# The id of the game's window, once it exists (xdotool waits for it), in `window`.
xvfb_find_window() {
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zulan' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] || { echo "FAIL no Zulan window within 60 s"; return 1; }
}

# For the scripts that run the game itself: sets `game` (the executable, with zulan.dat beside it)
# and `python`, starts the X server and makes `shots` (kept with ZULAN_XVFB_SHOTS=DIR) and `run`
# (the game's working directory). $1: the build directory.
xvfb_start_for_game() {
  game="$(cd "$1" && pwd)/zulan"
  command -v import >/dev/null 2>&1 || { echo "ImageMagick is needed: scripts/deps.sh test installs it"; exit 1; }
  command -v xdotool >/dev/null 2>&1 || { echo "xdotool is needed: scripts/deps.sh test installs it"; exit 1; }
  xvfb_find_python
  [ -x "$game" ] && [ -f "$(dirname "$game")/zulan.dat" ] || { echo "missing $game or its archive"; exit 1; }
  xvfb_start 1280x1024
  xvfb_start_shots
  shots=${ZULAN_XVFB_SHOTS:-$xvfb_work}
  mkdir -p "$shots"
  run="$xvfb_work/run"
  mkdir -p "$run"
}

# The game's window found (in `window`) and the pointer put on it: without a window manager the
# keyboard goes to the window under the pointer.
xvfb_find_game_window() {
  xvfb_find_window || return 1
  xdotool mousemove --window "$window" 5 5
}

# For the scripts that play the game in its window with xdotool (after xvfb_start_for_game).
# xvfb_run_game [ARG...]: starts the game in $run and finds its window: sets `game_pid` and `window`.
xvfb_run_game() {
  (cd "$run" && exec "$game" "$@" > "$xvfb_work/stdout.txt" 2> "$xvfb_work/stderr.txt") &
  game_pid=$!
  xvfb_find_game_window || { cat "$xvfb_work/stderr.txt"; kill "$game_pid" 2>/dev/null; exit 1; }
}

# xvfb_showing KIND NAME: takes a shot of the window as $shots/NAME.png (its path left in
# `xvfb_shot_file`, the screen it shows in `seen`, see shot.py screen) and succeeds when it shows
# the screen KIND. Ends the script when the game has ended.
xvfb_showing() {
  xvfb_shot_file="$shots/$2.png"
  kill -0 "$game_pid" 2>/dev/null || { echo "FAIL the game ended while waiting for the $1 screen"; exit 1; }
  seen=""
  xvfb_grab "$window" "$xvfb_shot_file" || return 1
  seen=$(xvfb_shot screen "$xvfb_shot_file")
  [ "$seen" = "$1" ]
}

# xvfb_wait_for KIND NAME [SECONDS]: waits until the window shows the screen KIND (see
# xvfb_showing; 60 s unless told); ends the script when it does not come.
xvfb_wait_for() {
  if xvfb_wait "${3:-60}" "the $1 screen" xvfb_showing "$1" "$2"; then
    echo "ok   $1 screen ($xvfb_shot_file)"
  else
    echo "     last seen: ${seen:-nothing} ($xvfb_shot_file)"
    kill "$game_pid" 2>/dev/null
    exit 1
  fi
}

# xvfb_hold_for KEY KIND NAME [SECONDS]: holds KEY down until the window shows the screen KIND;
# ends the script when it does not come.
xvfb_hold_for() {
  if xvfb_hold "$1" "${4:-60}" "the $2 screen after $1" xvfb_showing "$2" "$3"; then
    echo "ok   $2 screen after $1 ($xvfb_shot_file)"
  else
    echo "     last seen: ${seen:-nothing} ($xvfb_shot_file)"
    kill "$game_pid" 2>/dev/null
    exit 1
  fi
}

# xvfb_menu_key KEY NAME: once the menu in the window stands still (the same in two shots: the
# intro's wipe shrinks away over its first second), holds KEY down until the menu shows something
# else (its title, highlight, boxes or their texts; see shot.py menu), and keeps that shot as
# $shots/NAME.png. Ends the script when the menu does not take the key.
xvfb_menu_key() {
  local before="" shot="$shots/$2.png"
  xvfb_menu_still() {
    local last=$before
    xvfb_menu_digest "$shot" || return 1
    before=$menu_digest
    [ "$menu_digest" = "$last" ]
  }
  xvfb_menu_changed() { xvfb_menu_digest "$shot" && [ "$menu_digest" != "$before" ]; }
  if ! xvfb_wait 60 "the menu to stand still" xvfb_menu_still ||
    ! xvfb_hold "$1" 60 "the menu to take $1" xvfb_menu_changed; then
    kill "$game_pid" 2>/dev/null
    exit 1
  fi
}
# xvfb_menu_digest FILE: takes a shot of the window as FILE and leaves its menu digest in
# `menu_digest`.
xvfb_menu_digest() {
  kill -0 "$game_pid" 2>/dev/null || { echo "FAIL the game ended in the menu"; exit 1; }
  xvfb_grab "$window" "$1" || return 1
  menu_digest=$(xvfb_shot menu "$1")
}

# xvfb_to_new_game: the way a player takes from start-up into a game: the intro's first word, a key
# that ends the intro (held: it looks for keys only between its steps) and brings the menu, Enter on
# its first item ("Play"), and the new-game screen.
xvfb_to_new_game() {
  xvfb_wait_for intro intro_word
  xvfb_hold_for Shift_L menu menu
  xvfb_hold_for Return setup newgame_setup
}
