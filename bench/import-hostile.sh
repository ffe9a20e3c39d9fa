#!/bin/sh
# Whole-process time and peak memory of `tarvelo-cli import` on hostile result files: many
# columns of small distinct numbers, a file of commas, a file of `1` lines, a real table repeated
# and a quoted cell that is never closed. Prints the median of the runs for each shape.
# Usage: bench/import-hostile.sh [TARVELO_CLI] [REPEATS] [MIB]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/release/tarvelo-cli}
repeats=${2:-3}
mib=${3:-16}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bytes=$((mib * 1024 * 1024))

# 1,000 columns of small numbers, distinct along each row, about 2.9 MB.
awk 'BEGIN { for (r = 0; r < 1450; ++r) { line = ""; for (c = 0; c < 1000; ++c)
     line = line (c ? "," : "") ((r + c) % 99 + 1); print line } }' >"$work/columns.csv"
head -c "$bytes" /dev/zero | tr '\0' ',' >"$work/commas.csv"
yes 1 | head -c "$bytes" >"$work/ones.csv"
while [ "$(stat -c %s "$work/table.csv" 2>/dev/null || echo 0)" -lt "$bytes" ]; do
    cat "$here/tests/data/import/01-ca-bclc-649.csv" >>"$work/table.csv"
done
truncate -s "$bytes" "$work/table.csv"
{ printf '"'; head -c $((bytes - 1)) /dev/zero | tr '\0' 'a'; } >"$work/quote.csv"

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for shape in columns commas ones table quote; do
    size=$(stat -c %s "$work/$shape.csv")
    i=0
    while [ "$i" -lt "$repeats" ]; do
        rm -f "$work/out.txt"
        /usr/bin/time -f '%e %M' -o "$work/time" "$cli" import "$work/$shape.csv" "$work/out.txt" \
            >/dev/null 2>&1 || true
        cat "$work/time" >>"$work/$shape.times"
        i=$((i + 1))
    done
    seconds=$(cut -d' ' -f1 "$work/$shape.times" | median)
    kib=$(cut -d' ' -f2 "$work/$shape.times" | median)
    echo "$shape ($size bytes): $seconds s, peak $((kib / 1024)) MiB (median of $repeats)"
done
