#!/usr/bin/env bash
# Sets up, builds and starts Quorvel.  Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build build/app -j"$(nproc)"
gui=build/app/src/app/quorvel
cli=build/app/src/cli/quorvel-cli
if [ -x "$gui" ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -lt 2 ]; then
    echo "run.sh: no display to show the window on; here is the console runner instead." >&2
    exec "$cli" --help
  fi
  exec "$gui" "$@"
fi
exec "$cli" --help
