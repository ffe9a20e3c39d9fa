#!/usr/bin/env bash
# Whole-process cost of --chart-data: tarvelo-cli on 200 draws of 20 from 80, each command with
# and without the chart's data, run side by side; prints the median wall time of each in ms.
# Usage: bench/chart_data.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-21}
cli=$PWD/$build/tarvelo-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/data/lotto-20-80.txt "$work/draws.txt"
cd "$work"

median_ms() {
    local times=()
    for ((i = 0; i < runs; ++i)); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

printf '%-32s %10s %14s\n' command plain "--chart-data"
for command in minimum staleness "--start 120 backtest-staleness" global-minimum; do
    # shellcheck disable=SC2086
    plain=$(median_ms "$cli" draws.txt $command)
    # shellcheck disable=SC2086
    chart=$(median_ms "$cli" --chart-data chart.tsv draws.txt $command)
    printf '%-32s %10s %14s\n' "$command" "$plain" "$chart"
done
