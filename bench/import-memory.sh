#!/bin/sh
# Peak memory (maximum resident set, /usr/bin/time) of `tarvelo-cli import` on generated result
# files of 1, 4 and 16 MiB, beside the input's size and the peak of a run that reads nothing
# (`--version`: the program itself). Three shapes: a table with a header, draw ids, dates, six
# numbers and a bonus ball; lines of six numbers apart by blanks (imported oldest first); lines
# of a single digit, the smallest rows a file can have. Any further tarvelo-cli is measured on
# the same files in turn (another build, the one before a change).
#
#   bench/import-memory.sh [REPEATS] [TARVELO_CLI...]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
repeats=${1:-3}
shift $(($# > 0 ? 1 : 0))
[ $# -gt 0 ] || set -- "$here/build/release/tarvelo-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for mib in 1 4 16; do
    bytes=$((mib * 1024 * 1024))
    awk -v bytes="$bytes" 'BEGIN {
        srand(7); print "DRAW NUMBER,DRAW DATE,N1,N2,N3,N4,N5,N6,BONUS"; size = 40
        for (id = 1; size < bytes; ++id) {
            day = id % 28 + 1; month = int(id / 28) % 12 + 1; year = 1900 + int(id / 336)
            line = sprintf("%d,%04d-%02d-%02d", id, year, month, day)
            for (k = 1; k <= 49; ++k) taken[k] = 0
            for (c = 0; c < 7; ++c) {
                do n = int(rand() * 49) + 1; while (taken[n]); taken[n] = 1; line = line "," n
            }
            print line; size += length(line) + 1
        } }' >"$work/table$mib.csv"
    awk -v bytes="$bytes" 'BEGIN {
        srand(9)
        for (size = 0; size < bytes;) {
            for (k = 1; k <= 49; ++k) taken[k] = 0
            line = ""
            for (c = 0; c < 6; ++c) {
                do n = int(rand() * 49) + 1; while (taken[n]); taken[n] = 1
                line = line (c ? " " : "") n
            }
            print line; size += length(line) + 1
        } }' >"$work/digits$mib.csv"
    yes 1 | head -c "$bytes" >"$work/ones$mib.csv"
done

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for cli in "$@"; do
    echo "$cli"
    /usr/bin/time -f '%M' -o "$work/time" "$cli" --version >/dev/null
    base=$(cat "$work/time")
    echo "  the program alone (--version): $base KB"
    for shape in table digits ones; do
        for mib in 1 4 16; do
            file="$work/$shape$mib.csv"
            rm -f "$work"/*.times
            i=0
            while [ "$i" -lt "$repeats" ]; do
                rm -f "$work/out.txt"
                /usr/bin/time -f '%e %M' -o "$work/time" "$cli" import "$file" "$work/out.txt" \
                    --order oldest-first >/dev/null 2>&1 || true
                cat "$work/time" >>"$work/run.times"
                i=$((i + 1))
            done
            size=$(stat -c %s "$file")
            seconds=$(cut -d' ' -f1 "$work/run.times" | median)
            kib=$(cut -d' ' -f2 "$work/run.times" | median)
            awk -v s="$shape" -v m="$mib" -v size="$size" -v kib="$kib" -v base="$base" \
                -v t="$seconds" 'BEGIN {
                printf "  %-6s %2d MiB: peak %7d KB = %.2f x input (%.2f x beyond the program), %s s\n",
                    s, m, kib, kib * 1024 / size, (kib - base) * 1024 / size, t }'
        done
    done
done
