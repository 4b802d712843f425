#!/usr/bin/env bash
# Installs the Debian 12 packages the game, its tests and its CI need, only those that are missing.
# Usage: scripts/deps.sh [play|test|web|package|ci]   (default: play; web: the browser build and its
# test; package: making and checking the Debian package)
set -euo pipefail
what=${1:-play}

packages=(cmake g++ make pkg-config libsdl2-dev libenet-dev)
# The browser build (emscripten, with its own clang) and the real browser its test drives.
web_packages=(emscripten chromium)
# npm comes with the machine's node where that node is not Debian's.
command -v npm > /dev/null 2>&1 || web_packages+=(npm)
# Making the Debian package and checking it: its dependencies from the executable (dpkg-dev),
# lintian, the menu entry's checker, the manual page's renderer.
package_tools=(dpkg-dev file lintian desktop-file-utils man-db groff-base)
# The network tests' own namespaces, links with delay (vde2's switch and wirefilter) and loss (nftables);
# the window's tests read its properties (xprop) and trace its start-up (strace).
# The X fonts are the ones the window's message box is drawn in.
test_tools=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xfonts-base imagemagick python3-pil xdotool x11-utils
            strace desktop-file-utils man-db groff-base file iproute2 iputils-ping vde2 nftables)
case "$what" in
  play) ;;
  web)  packages=(cmake make python3 "${web_packages[@]}") ;;
  test) packages+=("${test_tools[@]}") ;;
  package) packages+=("${package_tools[@]}") ;;
  ci)   packages+=("${test_tools[@]}" "${package_tools[@]}" clang libclang-rt-dev "${web_packages[@]}") ;;
  *) echo "usage: $0 [play|test|web|package|ci]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
