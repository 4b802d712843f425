#!/usr/bin/env bash
# The real SDL window under Xvfb at 960 x 720 shows frames at the display rate for 10 s using at
# most 15 % of one core. Usage: xvfb_cpu.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
probe="$build/zulan_xvfb_probe"
source "$source_dir/tests/xvfb/xvfb_session.bash"
[ -x "$probe" ] || { echo "missing $probe"; exit 1; }

xvfb_start 1280x1024
seconds=10
report=$("$probe" cpu "$seconds")
echo "$report"
cpu=$(sed -n 's/.*cpu_percent=\([0-9.]*\).*/\1/p' <<<"$report")
presents=$(sed -n 's/.*presents=\([0-9]*\).*/\1/p' <<<"$report")
wall=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$report")
window=$(sed -n 's/.*window=\([0-9x]*\).*/\1/p' <<<"$report")

status=0
[ "$window" = 960x720 ] || { echo "FAIL the window is $window, not 960x720"; status=1; }
# The display rate is 70.086 frames a second; allow a few missed retraces on a busy machine.
awk -v p="$presents" -v s="$wall" 'BEGIN { exit !(p >= 0.95 * 70.086 * s && p <= 70.086 * s + 2) }' ||
  { echo "FAIL $presents pictures in $wall s is not the display rate"; status=1; }
awk -v c="$cpu" 'BEGIN { exit !(c <= 15) }' || { echo "FAIL $cpu % of a core is more than 15 %"; status=1; }
[ $status -eq 0 ] && echo "ok: $cpu % of one core at $presents pictures in $wall s"
exit $status
