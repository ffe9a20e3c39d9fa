#!/bin/sh
# Runs every row of the records table through the whole `tarvelo-cli wheel` process and prints
# the wheel's size beside the best known size and the lower bound, their ratio and the wall time
# (search, construction and the exhaustive proof together). The rows of 21-30 numbers:
#   ROWS='^2[1-9] |^30 ' bench/wheel-records.sh build/release/tarvelo-cli 10 10
#   bench/wheel-records.sh [TARVELO_CLI] [SECONDS_UP_TO_15] [SECONDS_16_AND_UP] [TABLE]
# Pools of up to 15 numbers get 10 s, larger ones 60 s, unless told otherwise.
# From the environment: ROWS, a pattern (grep -E) the row's "v k t m" must match, e.g.
# ROWS='^15 6 4 |^16 ' (all rows when unset); THREADS, the search's threads (one per core when
# unset); SEED, the search's seed (1 when unset).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:-$here/../build/release/tarvelo-cli}")
small=${2:-10}
large=${3:-60}
table=${4:-$here/../data/wheel/covering-records.tsv}
rows=${ROWS:-}
threads=${THREADS:-}
seed=${SEED:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'v\tk\tt\tm\tsize\tbest\tratio\tbound\tseconds\tstatus\n'
grep -v '^#' "$table" | tail -n +2 | while IFS="$(printf '\t')" read -r v k t m best _; do
    if [ -n "$rows" ] && ! echo "$v $k $t $m" | grep -Eq -- "$rows"; then
        continue
    fi
    if [ "$v" -le 15 ]; then budget=$small; else budget=$large; fi
    start=$(date +%s.%N)
    status=0
    (cd "$work" && "$cli" wheel --pool "1-$v" --numbers "$k" --guarantee "$t" --if "$m" \
        --seconds "$budget" --seed "$seed" ${threads:+--threads "$threads"} tickets.txt \
        >report.txt 2>&1) || status=$?
    end=$(date +%s.%N)
    size=$(sed -n 's/^Билетов: \([0-9]*\)\./\1/p' "$work/report.txt")
    bound=$(sed -n 's/^Нижняя граница: \([0-9]*\) .*/\1/p' "$work/report.txt")
    ratio=-
    if [ -n "$size" ]; then ratio=$(echo "scale=3; $size / $best" | bc); fi
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%.1f\t%s\n' "$v" "$k" "$t" "$m" "${size:--}" "$best" \
        "$ratio" "$bound" "$(echo "$end - $start" | bc)" "$status"
done
