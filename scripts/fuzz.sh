#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 and runs each for a bounded time
# (first argument, seconds; default 20), seeded from the real-world samples.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-20}"
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_GUI=OFF >/dev/null
cmake --build build/fuzz -j"$(nproc)"
corpus=../shared/corpus
# The SMB client library keeps allocations of its own for the life of the process
# (talloc pools); they are not ours to report.
supp="$PWD/build/fuzz/lsan.supp"
printf 'leak:libsmbclient.so\nleak:libsmbconf.so\nleak:libsamba-debug-samba4.so\nleak:libtalloc.so\nleak:libsamba-util.so\n' \
  > "$supp"
export LSAN_OPTIONS="suppressions=$supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
shopt -s nullglob
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=()
  case "$name" in
    fuzz_shelllink) [ -d "$corpus/lnk" ] && seeds=("$corpus/lnk" "$corpus/bad") ;;
    fuzz_urlfile)   [ -d "$corpus/url" ] && seeds=("$corpus/url") ;;
  esac
  echo "fuzz: $name for ${secs}s"
  "$target" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="build/fuzz/" \
    "$work" "${seeds[@]}" 2>&1 | tail -n 3
done
