#!/usr/bin/env bash
# The real SDL window under Xvfb takes keys, focus changes, the mouse, Alt+Enter (kept from the
# game) and the close button through its own event handling (events pushed into SDL's queue as X
# would deliver them).
# Usage: xvfb_input.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
probe="$build/zulan_xvfb_probe"
source "$source_dir/tests/xvfb/xvfb_session.bash"
[ -x "$probe" ] || { echo "missing $probe"; exit 1; }

xvfb_start 1280x1024
coproc PROBE { "$probe" input 2>&1; }
probe_out=${PROBE[0]}
probe_pid=$PROBE_PID
while read -r line <&"$probe_out"; do
  case "$line" in
    FAIL*) echo "$line"; failures=$((failures + 1)) ;;
    *) echo "$line" ;;
  esac
done
status=0
wait "$probe_pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL the probe ended with status $status"; failures=$((failures + 1)); }
xvfb_report
