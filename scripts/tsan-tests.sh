#!/usr/bin/env bash
# Runs the tests of work on several threads (the read-ahead of a Check, the runs that
# compare one worker with several, on local folders and over SMB) from a
# ThreadSanitizer build (-DQV_TSAN=ON).
# usage: scripts/tsan-tests.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: scripts/tsan-tests.sh BUILD_DIR}"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
filter='ReadAheadTest.*:ParallelRunTest.*:SmbParallelRun.*:SmbParallelUnreachable.*:SmbContextPool.*'
# ThreadSanitizer needs the address layout it was built for: kernels that randomise
# mappings more widely than it expects get the run without randomisation.
run=("$build/tests/qv_core_tests" --gtest_filter="$filter")
if ! "${run[@]}" --gtest_list_tests >/dev/null 2>&1; then
  run=(setarch "$(uname -m)" -R "${run[@]}")
fi
"${run[@]}"
