#!/usr/bin/env bash
# Runs every benchmark program of a build folder, offscreen, each benchmark
# REPETITIONS times (5 unless set), and prints the median of the runs (for a
# single run, which has no median, the run itself).
# Passes on the benchmark library's own warnings (Debian's is built as debug
# and says so; that concerns the library, not the timed code). Fails when a
# benchmark reports an error in place of a figure.
set -euo pipefail
build=${1:-build}
repetitions=${REPETITIONS:-5}
if ! [[ "$repetitions" =~ ^[1-9][0-9]*$ ]]; then
    echo "REPETITIONS is a number of runs, 1 or more: not '$repetitions'" >&2
    exit 2
fi
export QT_QPA_PLATFORM=offscreen
shopt -s nullglob
programs=("$build"/bin/bench_*)
if [ ${#programs[@]} -eq 0 ]; then
    echo "no benchmark programs in $build/bin" >&2
    exit 1
fi
failed=0
for program in "${programs[@]}"; do
    echo "== $(basename "$program")"
    # The runs of a program's benchmarks interleaved at random, so that a
    # figure and its reference meet the same load of the machine.
    output=$("$program" --benchmark_repetitions="$repetitions" \
        --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true 2>&1) || failed=1
    # The library's warnings, the table's heading, then the medians only: the
    # library reports aggregates only for two runs or more.
    grep -E '^\*\*\*WARNING\*\*\*' <<<"$output" || true
    grep -E '^(Benchmark|-{10,})' <<<"$output" | head -n 3 || true
    if [ "$repetitions" -gt 1 ]; then
        grep -E '_median' <<<"$output" | sed -E 's/_median / /' || true
    else
        grep -E '^BM_' <<<"$output" || true
    fi
    if grep -q 'ERROR OCCURRED' <<<"$output"; then
        grep 'ERROR OCCURRED' <<<"$output" >&2
        failed=1
    fi
done
exit $failed
