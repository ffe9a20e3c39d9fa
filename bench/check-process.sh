#!/bin/sh
# Whole-process times of the checks through tarvelo-cli on 200 draws of 20 from 80: the median
# of several runs, in milliseconds. Usage: bench/check-process.sh [BUILD_DIR] [REPEATS]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
repeats=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/tests/data/lotto-20-80.txt" "$work/draws.txt"

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure() {
    label=$1
    shift
    i=0
    while [ "$i" -lt "$repeats" ]; do
        start=$(date +%s%N)
        "$build/tarvelo-cli" "$@" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000000))
        i=$((i + 1))
    done | median | sed "s/^/$label: /; s/\$/ ms (median of $repeats)/"
}

measure "global back-test" "$work/draws.txt" global-minimum
measure "significance, R = 1000" --runs 1000 "$work/draws.txt" global-minimum significance
measure "honest replay" "$work/draws.txt" walk-forward
measure "randomness" "$work/draws.txt" randomness
