#!/usr/bin/env bash
# The real SDL window under Xvfb presents every frame paced by the retrace, sends a still picture
# only once, holds unpaced frames to the display rate and naps in a loop that only polls: counts
# that do not depend on how busy the machine is. (What it costs in CPU time is a benchmark figure:
# bench/window_cpu.sh.) Usage: xvfb_frames.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
probe="$build/zulan_xvfb_probe"
source "$source_dir/tests/xvfb/xvfb_session.bash"
[ -x "$probe" ] || { echo "missing $probe"; exit 1; }

xvfb_start 1280x1024
"$probe" frames
