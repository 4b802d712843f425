#!/usr/bin/env bash
# How the window decides its renderer under Xvfb, where OpenGL is llvmpipe in software: the
# OpenGL question answered in a child process says so, the game's own process never maps an
# OpenGL driver, and the window draws its own pixels ("window surface").
# Usage: xvfb_renderer.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start 1280x1024
report=$("$build/zulan_xvfb_probe" opengl)
echo "$report"
value() { sed -n "s/^$1 //p" <<<"$report"; }
failures=0
check() { if [ "$(value "$1")" = "$2" ]; then echo "ok   $3"; else echo "FAIL $3: $1 is $(value "$1")"; failures=$((failures + 1)); fi; }
case "$(value OPENGL)" in
  *llvmpipe*|*softpipe*|*swrast*) echo "ok   the child process found a software OpenGL: $(value OPENGL)" ;;
  *) echo "FAIL the child process reported \"$(value OPENGL)\""; failures=$((failures + 1)) ;;
esac
check SOFTWARE yes "it is taken for software"
check LOADED_AFTER_PROBE no "asking loaded no OpenGL driver into this process"
check MACHINE "window surface" "the window draws its own pixels"
check LOADED_WITH_WINDOW no "nor did opening the window"
echo "resident memory with the window open: $(value RESIDENT_KB) kB (a figure, not checked)"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
