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
paced=$(head -n 1 <<<"$report")
cpu=$(sed -n 's/.* cpu_percent=\([0-9.]*\).*/\1/p' <<<"$paced")
presents=$(sed -n 's/.* presents=\([0-9]*\).*/\1/p' <<<"$paced")
wall=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$paced")
window=$(sed -n 's/.* window=\([0-9x]*\).*/\1/p' <<<"$paced")

status=0
[ "$window" = 960x720 ] || { echo "FAIL the window is $window, not 960x720"; status=1; }
# The display rate is 70.086 frames a second; allow a few missed retraces on a busy machine.
awk -v p="$presents" -v s="$wall" 'BEGIN { exit !(p >= 0.95 * 70.086 * s && p <= 70.086 * s + 2) }' ||
  { echo "FAIL $presents pictures in $wall s is not the display rate"; status=1; }
awk -v c="$cpu" 'BEGIN { exit !(c <= 15) }' || { echo "FAIL $cpu % of a core is more than 15 %"; status=1; }
[ $status -eq 0 ] && echo "ok: $cpu % of one core at $presents pictures in $wall s"

# Unpaced frames are held to about a thousand a second and reach the window at the display rate;
# a loop that only polls keys or the clock naps instead of spinning.
value() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$report"; }
unpaced=$(value unpaced_frames_per_second)
unpaced_presents=$(value unpaced_presents_per_second)
unpaced_cpu=$(value unpaced_cpu_percent)
busy_cpu=$(value busy_cpu_percent)
awk -v f="$unpaced" 'BEGIN { exit !(f <= 1050) }' || { echo "FAIL $unpaced unpaced frames a second"; status=1; }
awk -v p="$unpaced_presents" 'BEGIN { exit !(p <= 71.5) }' || { echo "FAIL $unpaced_presents pictures a second"; status=1; }
awk -v c="$unpaced_cpu" 'BEGIN { exit !(c <= 25) }' || { echo "FAIL an unpaced loop takes $unpaced_cpu % of a core"; status=1; }
awk -v c="$busy_cpu" 'BEGIN { exit !(c <= 15) }' || { echo "FAIL a polling loop takes $busy_cpu % of a core"; status=1; }
exit $status
