#!/usr/bin/env bash
# Builds the game and its tests (installing missing Debian packages first) and runs the suite.
# scripts/test.sh          the optimised build
# scripts/test.sh asan     the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
# The build and the tests use every core (CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL: set
# them to use fewer). ZULAN_WERROR=ON, as CI sets it, makes every compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
scripts/deps.sh test
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
cmake --preset "$preset" -DZULAN_WERROR="${ZULAN_WERROR:-OFF}" > /dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
