#!/usr/bin/env bash
# Checks the Debian package: lintian finds no error, its dependencies came from the executable,
# and unpacked into a scratch root the game is checked as installed (check_installed.sh).
# Usage: packaging/check_package.sh PACKAGE.deb
set -euo pipefail
deb=${1:?the .deb to check}
here=$(cd "$(dirname "$0")" && pwd)
command -v lintian >/dev/null || { echo "lintian is needed: scripts/deps.sh package installs it"; exit 1; }
root=$(mktemp -d "${TMPDIR:-/tmp}/zulan-deb.XXXXXX")
trap 'rm -rf "$root"' EXIT

echo "lintian $(basename "$deb"):"
# Root in CI: lintian only warns that it would rather not be.
lintian --fail-on error --info "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error "$deb" > /dev/null 2>&1 || { echo "FAIL lintian reports errors"; exit 1; }
echo "ok   lintian: no errors"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libsdl2-2.0-0*libstdc++6*|*libstdc++6*libsdl2-2.0-0*) echo "ok   Depends: $depends" ;;
  *) echo "FAIL Depends: $depends"; exit 1 ;;
esac
dpkg-deb -x "$deb" "$root"
"$here/check_installed.sh" "$root" /usr
