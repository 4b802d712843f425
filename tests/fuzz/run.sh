#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, clang) and runs each for a bounded time on a
# copy of its seed corpus, printing the runs per second of each. Fails on any crash, leak,
# time-out, sanitizer report or broken property. The targets read their inputs from memory and
# touch no file system.
# Usage: tests/fuzz/run.sh [seconds per target] [target...]   (default 25 s, or $ZULAN_FUZZ_SECONDS)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-${ZULAN_FUZZ_SECONDS:-25}}
shift || true
all=(archive pcx font lines configuration high_scores settings language lens script startup replay net_messages)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi

# The longest input worth trying for each format: a font holds 2,305 bytes, the lens table 5,004,
# a configuration 69 and a high-score file 279; lines and scripts need room for a few long lines,
# and 1 KB holds a language file with every section and more menu lines than the game takes.
# A peer's few messages fit in 2 KB. Longer inputs add nothing but time. The start-up and the replay take the size of their seeds.
declare -A max_len=([archive]=4096 [pcx]=4096 [font]=2400 [lines]=1500 [configuration]=256 [high_scores]=512 [settings]=1024
                    [language]=1024 [lens]=5200 [script]=1500 [startup]=0 [replay]=0
                    [net_messages]=2048)

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --preset fuzz -DZULAN_WERROR="${ZULAN_WERROR:-OFF}" >/dev/null
cmake --build --preset fuzz --target $(printf 'fuzz_%s ' "${targets[@]}")

work=$(mktemp -d "${TMPDIR:-/tmp}/zulan-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

failed=()
summary=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  echo "== fuzz_$t for ${seconds} s"
  # New inputs go to the scratch corpus (first directory); the seeds in the repository stay as they are.
  # The replay's target keeps its slowest input per byte, which bench/replay_bytes.sh plays again.
  worst=()
  [ "$t" = replay ] && worst=(env ZULAN_FUZZ_WORST="$work/$t/slowest.bin")
  if ! "${worst[@]}" build-fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -max_len="${max_len[$t]:-0}" -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" "tests/fuzz/corpus/$t" \
        >"$work/$t/log" 2>&1; then
    failed+=("$t")
    tail -n 60 "$work/$t/log"
    for a in "$work/$t/artifacts/"*; do
      [ -e "$a" ] || continue
      echo "-- input that failed (base64), $(basename "$a"):"
      base64 -w 100 "$a" | head -n 40
    done
  else
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$t/log")
    added=$(sed -n 's/^stat::new_units_added: *//p' "$work/$t/log")
    echo "runs $runs, runs per second $rate, new inputs $added"
    if [ "$t" = replay ]; then
      grep 'the slowest input played' "$work/$t/log" | tail -n 1 || true
      [ -e "$work/$t/slowest.bin" ] && cp "$work/$t/slowest.bin" build-fuzz/replay-slowest.bin
    fi
    summary+=("$(printf '%-14s %10s runs/s' "$t" "$rate")")
  fi
done

echo "== runs per second (one core each)"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets clean"
