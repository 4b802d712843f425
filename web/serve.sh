#!/usr/bin/env bash
# Builds the browser version (installing Debian's emscripten first when it is missing) and serves
# it on 127.0.0.1 for a local try: open the address it prints. Ctrl+C stops the server.
# Usage: web/serve.sh [PORT]   (default 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
scripts/deps.sh web
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --preset web > /dev/null
cmake --build --preset web
echo "Zulan in the browser: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
