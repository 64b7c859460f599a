#!/usr/bin/env bash
# Builds the Debian package: a Release build of the two programs in build/package,
# then `cpack -G DEB` there.  The .deb lands in build/package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build/package -j"$(nproc)"
cd build/package
cpack -G DEB
ls -1 "$PWD"/*.deb
