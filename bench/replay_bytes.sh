#!/usr/bin/env bash
# How long a replay keeps a headless playback busy for each byte of the file: real recordings (a
# game played for five minutes, and ten minutes left in the main menu, where almost every answer
# of the machine is the one before it and costs the coder least), crafted files (a block of 4,096
# frames over a run of 65,536 zero bytes declaring as many host calls as those bytes can carry,
# and one declaring 2^32 frames, which the reader refuses), and the slowest input per byte the
# replay fuzz target found (build-fuzz/replay-slowest.bin, left by tests/fuzz/run.sh; played by
# the fuzz target itself, under its sanitizers). Prints the figures; it judges nothing.
# Usage: bench/replay_bytes.sh [BUILD_DIR]   (default build; the game must be built)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
game="$build/zulan"
[ -x "$game" ] || { echo "missing $game: build it first"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zulan-replay-bytes.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

seconds_of() {  # runs the command, prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

figure() {  # label, file, seconds
  local bytes
  bytes=$(stat -c %s "$2")
  printf '%-58s %10d bytes %9.3f s %10.0f ns per byte\n' "$1" "$bytes" "$3" "$(echo "$3 * 1000000000 / $bytes" | bc -l)"
}

intro="3400 down Left Shift
3700 up Left Shift"
{
  echo "$intro"
  echo "6000 tap Return"
  echo "7000 tap Return"
  keys=(Up Down Left Right W A S D)
  for ((t = 9000, i = 0; t < 300000; t += 450, i++)); do echo "$t tap ${keys[$((i * 5 % 8))]}"; done
  echo "300000 tap Escape"
  echo "304000 tap Space"
  echo "306000 close"
} > "$work/play.txt"
{
  echo "$intro"
  echo "600000 close"
} > "$work/menu.txt"

for name in play menu; do
  (cd "$work/run" && "$game" --headless --seed 3 --max-ms 700000 --script "$work/$name.txt" --record "$work/$name.zrp" >/dev/null)
  figure "recorded: $name ($(wc -l < "$work/$name.txt") script lines)" "$work/$name.zrp" \
    "$(seconds_of "$game" --headless --replay "$work/$name.zrp")"
done

# The crafted files take the header of a real recording, so that they pass every check a playback
# makes before it starts, and then one block.
python3 - "$work/menu.zrp" "$work" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
def varint(at):
    v, shift = 0, 0
    while True:
        b = data[at]; at += 1
        v |= (b & 0x7F) << shift; shift += 7
        if not b & 0x80: return v, at
def put(v):
    out = bytearray()
    while v >= 0x80: out.append(v & 0x7F | 0x80); v >>= 7
    out.append(v); return bytes(out)
at = 10
n, at = varint(at); at += n + 16
flags = data[at]; at += 1
if flags & 1: at += 4
for bit in (0, 4, 8):
    if bit == 0 or flags & bit:
        n, at = varint(at); at += n
header = data[:at]
run = bytes(1 << 16)
for name, frames in (("zeros", 4096), ("frames", 1 << 32)):
    calls = (len(run) + 1) * 11800  # as many as the bytes can carry
    block = bytes([1]) + put(frames) + put(len(run)) + run + bytes(16) + put(calls) + put(0)
    open(sys.argv[2] + "/" + name + ".zrp", "wb").write(header + block)
EOF
figure "crafted: 4,096 frames over 65,536 zero bytes" "$work/zeros.zrp" \
  "$(seconds_of "$game" --headless --replay "$work/zeros.zrp")"
figure "crafted: 2^32 frames over 65,536 zero bytes (refused)" "$work/frames.zrp" \
  "$(seconds_of "$game" --headless --replay "$work/frames.zrp")"
"$game" --headless --replay "$work/frames.zrp" 2>&1 | sed 's/^/    /' || true

slowest="$source_dir/build-fuzz/replay-slowest.bin"
if [ -e "$slowest" ] && [ -x "$source_dir/build-fuzz/fuzz_replay" ]; then
  figure "the fuzz target's slowest input, in the fuzz target" "$slowest" \
    "$(seconds_of "$source_dir/build-fuzz/fuzz_replay" -runs=1 "$slowest")"
else
  echo "no slowest input of the fuzz target yet (tests/fuzz/run.sh leaves it in build-fuzz/)"
fi
