#!/usr/bin/env bash
# Runs the tests of work on several threads (the read-ahead of a Check, the runs that
# compare one worker with several, on local folders and over SMB) from a
# ThreadSanitizer build (-DQV_TSAN=ON).
# usage: scripts/tsan-tests.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: scripts/tsan-tests.sh BUILD_DIR}"
# One report stands outside our code: the SMB library guesses the user's name with
# getpwuid on each worker's thread.  The C library fills that call's result under its
# own lock, and every thread looks up the same user, so the bytes written are the same;
# the report is on the sanitizer's own marking of the result.  Our code asks
# getpwuid_r (platform/userentry).
supp="$(mktemp)"
trap 'rm -f "$supp"' EXIT
printf 'race:cli_credentials_guess\n' > "$supp"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$supp ${TSAN_OPTIONS:-}"
filter='ReadAheadTest.*:ParallelRunTest.*:SmbParallelRun.*:SmbParallelUnreachable.*:SmbContextPool.*'
# ThreadSanitizer needs the address layout it was built for: kernels that randomise
# mappings more widely than it expects get the run without randomisation.
run=("$build/tests/qv_core_tests" --gtest_filter="$filter")
if ! "${run[@]}" --gtest_list_tests >/dev/null 2>&1; then
  run=(setarch "$(uname -m)" -R "${run[@]}")
fi
"${run[@]}"
