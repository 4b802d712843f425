#!/usr/bin/env bash
# Builds the game and its tests (installing missing Debian packages first) and runs the suite.
# scripts/test.sh          the optimised build
# scripts/test.sh asan     the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
scripts/deps.sh test
cmake --preset "$preset" > /dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
