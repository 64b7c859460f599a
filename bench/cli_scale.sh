#!/bin/sh
# The console runner over the trees check_bench leaves in /tmp (run check_bench with
# the same sizes first), its report going to a file: wall and CPU time and peak memory
# of each run, the sizes alternating, the first round only warming the page cache.
#
#   bench/cli_scale.sh BUILD_DIR [N ...]        (default: 100000 1000000)
set -eu
build=${1:?usage: cli_scale.sh BUILD_DIR [N ...]}
shift
sizes=${*:-100000 1000000}
cli="$build/src/cli/quorvel-cli"
home=$(mktemp -d)
report=$(mktemp)
trap 'rm -rf "$home" "$report"' EXIT

run() {  # label, then the runner's arguments
    label=$1
    shift
    # Status 1 (shortcuts were reported) is the expected outcome here.
    HOME=$home /usr/bin/time -f "$label %e s wall, %U+%S s CPU, %M KB peak" "$cli" "$@" "/o$report" \
        >/dev/null 2>>"$report.times" || true
}

for round in warm 1 2; do
    for tree in real ours; do
        for n in $sizes; do
            if [ "$tree" = real ]; then
                run "$round real $n" /c /d "/p/tmp/qvbench-real-$n/links"
            else
                run "$round ours $n" --map "B:=/tmp/qvbench-$n" --map "\\\\BENCHSRV\\share=/tmp/qvbench-$n/share" \
                    /c /d "/pB:\\links"
            fi
        done
    done
    echo "after round $round: $(uptime)" >>"$report.times"
done
grep -v "non-zero status" "$report.times"
rm -f "$report.times"
