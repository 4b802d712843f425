#!/usr/bin/env bash
# What the real SDL window costs in CPU time, state by state (the text screen, a round's paced
# frames, a still picture, unpaced frames, a loop that only polls), in a private Xvfb server at
# 1280 x 1024. Prints the figures; it judges nothing. Run it on a quiet machine: other work on the
# cores shows up in the figures.
# Usage: bench/window_cpu.sh [BUILD_DIR] [SECONDS]   (defaults: build, 5 s a state)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build}
seconds=${2:-5}
bench="$build/zulan_window_cpu"
[ -x "$bench" ] || { echo "missing $bench: cmake --build $build --target zulan_window_cpu"; exit 1; }
source "$source_dir/tests/xvfb/xvfb_session.bash"
xvfb_start 1280x1024
"$bench" "$seconds"
