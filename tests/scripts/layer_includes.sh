#!/usr/bin/env bash
# Every header of the game is reached through a layer's view ("gfx/page.h"), never by a path
# that climbs out of the including file's folder ("../game/state.h"): such a path finds the file
# beside the source whatever the layer may see, so the compiler cannot refuse it. Names every
# include that does, in src/, tests/, bench/, tools/ and web/, and fails.
# Usage: layer_includes.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source_dir=${2:?source directory}
cd "$source_dir"
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*/)?\.\.(/|")' \
          --include='*.cpp' --include='*.h' --include='*.h.in' src tests bench tools web || true)
if [ -n "$found" ]; then
  echo "includes that climb out of their folder (include through the layer's view instead):"
  echo "$found"
  exit 1
fi
echo "no include climbs out of its folder"
