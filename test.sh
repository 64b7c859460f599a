#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and GUI suites (with AddressSanitizer
# and UndefinedBehaviorSanitizer), then a short bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs="$(nproc)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON >/dev/null
cmake --build build/test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# GUI tests need a display: the whole suite runs under a private X server.
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --test-dir build/test --output-on-failure -j"$jobs"
scripts/fuzz.sh "${QV_FUZZ_SECONDS:-20}"
