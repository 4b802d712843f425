#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, clang) and runs each for a bounded time on a
# copy of its seed corpus. Fails on any crash, leak, time-out or sanitizer report.
# Usage: tests/fuzz/run.sh [seconds per target]   (default 45, or $ZULAN_FUZZ_SECONDS)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-${ZULAN_FUZZ_SECONDS:-45}}
targets=(archive pcx font lines replay)

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --preset fuzz -DZULAN_WERROR="${ZULAN_WERROR:-OFF}" >/dev/null
cmake --build --preset fuzz --target $(printf 'fuzz_%s ' "${targets[@]}")

work=$(mktemp -d "${TMPDIR:-/tmp}/zulan-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

failed=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  echo "== fuzz_$t for ${seconds} s"
  # New inputs go to the scratch corpus (first directory); the seeds in the repository stay as they are.
  if ! build-fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" "tests/fuzz/corpus/$t" \
        >"$work/$t/log" 2>&1; then
    failed+=("$t")
    tail -n 60 "$work/$t/log"
    for a in "$work/$t/artifacts/"*; do
      [ -e "$a" ] || continue
      echo "-- input that failed (base64), $(basename "$a"):"
      base64 -w 100 "$a" | head -n 40
    done
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$work/$t/log" | tr '\n' ' '
    echo
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets clean"
