#!/usr/bin/env bash
# Installs the Debian 12 packages the game, its tests and its CI need, only those that are missing.
# Usage: scripts/deps.sh [play|test|ci]   (default: play)
set -euo pipefail
what=${1:-play}

packages=(cmake g++ make pkg-config libsdl2-dev)
case "$what" in
  play) ;;
  test) packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick python3-pil xdotool) ;;
  ci)   packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick python3-pil xdotool
                   clang libclang-rt-14-dev) ;;
  *) echo "usage: $0 [play|test|ci]" >&2; exit 2 ;;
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
