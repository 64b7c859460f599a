#!/usr/bin/env bash
# Sets up, builds and starts Quorvel.  Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build/app -j"$(nproc)"
if [ -x build/app/src/app/quorvel ]; then
  exec build/app/src/app/quorvel "$@"
fi
exec build/app/src/cli/quorvel-cli --help
