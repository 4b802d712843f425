#!/usr/bin/env bash
# How the window draws under Xvfb: by default into the window's own pixels, with no OpenGL driver
# loaded and no process started to find out (the game itself, traced from start-up until its
# window is up); a renderer named with --renderer is the one used; a name SDL does not know ends
# the game with one line naming those it does, and status 1; kept in zulan.settings it is named
# and left out, and the game plays on.
# Usage: xvfb_renderer.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
command -v strace >/dev/null 2>&1 || { echo "strace is needed to see the processes the game starts: skipped (scripts/deps.sh test installs it)"; exit 77; }
xvfb_start_for_game "$build"
failures=0
ok() { echo "ok   $1"; }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
value() { sed -n "s/^$1 //p" <<<"$2"; }

# The game from its start to its window, every process and thread it makes written down.
trace="$xvfb_work/trace.txt"
(cd "$run" && exec strace -f -qq -e trace=fork,vfork,clone,clone3 -o "$trace" "$game" > "$xvfb_work/stdout.txt" 2> "$xvfb_work/stderr.txt") &
tracer=$!
xvfb_find_window || { cat "$xvfb_work/stderr.txt"; exit 1; }
grep -q "PTRACE\|Operation not permitted" "$xvfb_work/stderr.txt" && { echo "strace may not trace here: skipped"; kill "$tracer"; exit 77; }
game_pid=$(xdotool getwindowpid "$window")
kill -TERM "$game_pid"
wait "$tracer" || true
# A thread shares the game's memory (CLONE_THREAD); anything else is a new process.
made=$(grep -E 'fork\(|clone3?\(' "$trace" | grep -v CLONE_THREAD || true)
threads=$(grep -c CLONE_THREAD "$trace" || true)
if [ -z "$made" ]; then ok "no process started from start-up to the window ($threads thread(s))"; else fail "processes started: $made"; fi

report=$("$build/zulan_xvfb_probe" renderer)
[ "$(value RENDERER "$report")" = surface ] && ok "by default the window's own pixels" || fail "by default: $(value RENDERER "$report")"
[ "$(value OPENGL_LOADED "$report")" = no ] && ok "no OpenGL driver loaded" || fail "an OpenGL driver was loaded"
echo "resident memory with the window open: $(value RESIDENT_KB "$report") kB (a figure, not checked)"
for name in software opengl; do
  report=$("$build/zulan_xvfb_probe" renderer "$name")
  [ "$(value RENDERER "$report")" = "$name" ] && ok "--renderer $name draws with $name" || fail "--renderer $name drew with $(value RENDERER "$report")"
done

status=0
(cd "$run" && "$game" --renderer nosuch > /dev/null 2> "$xvfb_work/unknown.txt") || status=$?
said=$(cat "$xvfb_work/unknown.txt")
if [ "$status" -eq 1 ] && [[ "$said" == 'zulan: no renderer "nosuch" here; there are: surface, '*software* ]] && [ "$(wc -l <<<"$said")" -eq 1 ]; then
  ok "an unknown renderer: status 1 and \"$said\""
else
  fail "an unknown renderer: status $status and \"$said\""
fi

# The same name kept in zulan.settings is named and left out: the game opens its window all the same.
printf 'renderer = nosuch\n' > "$run/zulan.settings"
xvfb_run_game
game_pid_kept=$game_pid
xvfb_wait 30 "the line about the kept renderer" grep -q 'kept renderer "nosuch" is not here' "$xvfb_work/stderr.txt" &&
  ok "a kept unknown renderer, the window open: \"$(cat "$xvfb_work/stderr.txt")\"" ||
  fail "a kept unknown renderer: \"$(cat "$xvfb_work/stderr.txt")\""
kill "$game_pid_kept"; wait "$game_pid_kept" 2>/dev/null || true
grep -qx 'renderer = nosuch' "$run/zulan.settings" && ok "the player's line stays in zulan.settings" || fail "zulan.settings lost the player's line"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
