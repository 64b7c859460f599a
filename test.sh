#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and GUI suites (with AddressSanitizer
# and UndefinedBehaviorSanitizer), the tests of parallel work under ThreadSanitizer,
# then a short bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs="$(nproc)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON >/dev/null
cmake --build build/test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# GUI tests need a display: the whole suite runs under a private X server.
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
# The suite runs in a time namespace whose monotonic and boot clocks read a minute,
# as on a machine that has just started: nothing may wait for the machine to have
# been up for a while.
fresh_boot=()
up="$(cut -d' ' -f1 /proc/uptime)"; up="${up%.*}"
if unshare --time --monotonic=$((60 - up)) --boottime=$((60 - up)) true 2>/dev/null; then
  fresh_boot=(unshare --time --monotonic=$((60 - up)) --boottime=$((60 - up)))
else
  echo "test.sh: no time namespace here (needs root and Linux 5.6); the suite runs on the machine's own clocks"
fi
"${fresh_boot[@]}" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --test-dir build/test --output-on-failure -j"$jobs"
# The tests that run work on several threads, again under ThreadSanitizer.  It cannot
# share a build with AddressSanitizer, so it has a build of its own, of only the
# target those tests are in.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DQV_TSAN=ON -DQV_WERROR=ON -DQV_BUILD_GUI=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target qv_core_tests
scripts/tsan-tests.sh build/tsan
scripts/fuzz.sh "${QV_FUZZ_SECONDS:-20}"
