#!/usr/bin/env bash
# cmake --install into a scratch root, then the installed tree checked as a player's machine
# would use it (packaging/check_installed.sh): menu entry, manual page, icons, and the installed
# game run from a directory without its data. Usage: installed_tree.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build directory}
source_dir=${2:?source directory}
root=$(mktemp -d "${TMPDIR:-/tmp}/zulan-root.XXXXXX")
trap 'rm -rf "$root"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
DESTDIR="$root" cmake --install "$build" --prefix /usr > "$root.log" 2>&1 || { cat "$root.log"; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
"$source_dir/packaging/check_installed.sh" "$root" /usr
