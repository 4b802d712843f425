#!/usr/bin/env bash
# Builds the Debian package with Debian's own compiler and linker flags (hardening) in
# build-package/, then checks it (packaging/check_package.sh): lintian, and the package unpacked
# into a scratch root and run from there. Prints the package's path last.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
# All of Debian's hardening, immediate binding included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
# Build type None: the flags are Debian's alone, as its own packages are built. ZULAN_WERROR=ON (CI)
# makes warnings errors here too.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=None -DZULAN_TESTS=OFF -DZULAN_BENCH=OFF \
  -DZULAN_WERROR="${ZULAN_WERROR:-OFF}" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" > /dev/null
cmake --build build-package -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
rm -f build-package/package/zulan_*.deb
cmake --build build-package --target package > /dev/null
deb=$(ls build-package/package/zulan_*.deb)
packaging/check_package.sh "$deb"
echo "$deb"
