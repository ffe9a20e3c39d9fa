#!/bin/sh
# The history store's speed and size, whole processes of tarvelo-cli:
#  - importing the 3,757 rows of the Canadian result file into a new store, and importing it again
#    unchanged (every draw already there), each the median of REPEATS runs, beside /bin/true;
#  - the store's size per 100,000 draws of a generated 20/80 game with dates and times, imported
#    in one file, and per 100,000 draws of a 6/49 game;
#  - `history-tickets` for 10 tickets over those 100,000 draws of 20 of 80, time and memory;
#  - the randomness checks over each of those histories whole (`H history-randomness`), time and
#    memory (the median of at most 5 runs: each takes seconds);
#  - import's peak memory against the size of its input, for generated files of 1, 4 and 16 MiB.
# Usage: bench/history-import.sh [TARVELO_CLI] [REPEATS]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/release/tarvelo-cli}
repeats=${2:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source=$here/tests/data/import/01-ca-bclc-649.csv

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Seconds of one run, to the microsecond.
timed() {
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    echo "$(((end - start) / 1000))" | awk '{ printf "%.6f\n", $1 / 1e6 }'
}

i=0
while [ "$i" -lt "$repeats" ]; do
    rm -f "$work/new.tarvelo"
    timed "$cli" import "$source" --history "$work/new.tarvelo" >>"$work/new.times"
    timed "$cli" import "$source" --history "$work/new.tarvelo" >>"$work/again.times"
    timed /bin/true >>"$work/true.times"
    i=$((i + 1))
done
new=$(median <"$work/new.times")
again=$(median <"$work/again.times")
true_=$(median <"$work/true.times")
echo "import of 3,757 rows into a new store: median ${new} s (/bin/true ${true_} s)"
echo "the same file again, unchanged:        median ${again} s"
echo "store: $(stat -c %s "$work/new.tarvelo") bytes for 3,757 draws"

# 100,000 draws of 20 of 80, one every five minutes, and of 6 of 49, one a day.
awk 'BEGIN { srand(7); print "date;time;n1;n2;n3;n4;n5;n6;n7;n8;n9;n10;n11;n12;n13;n14;n15;n16;n17;n18;n19;n20"
     for (d = 0; d < 100000; ++d) { m = d * 5; day = int(m / 1440); t = m % 1440
         for (i = 1; i <= 80; ++i) seen[i] = 0; line = ""
         for (k = 0; k < 20;) { v = int(rand() * 80) + 1; if (!seen[v]) { seen[v] = 1; line = line ";" v; ++k } }
         printf "%04d-%02d-%02d;%02d:%02d%s\n", 2000 + int(day / 336), int(day % 336 / 28) + 1, day % 28 + 1, int(t / 60), t % 60, line } }' \
    >"$work/keno.csv"
awk 'BEGIN { srand(9); print "draw;n1;n2;n3;n4;n5;n6"
     for (d = 1; d <= 100000; ++d) { for (i = 1; i <= 49; ++i) seen[i] = 0; line = ""
         for (k = 0; k < 6;) { v = int(rand() * 49) + 1; if (!seen[v]) { seen[v] = 1; line = line ";" v; ++k } }
         print d line } }' >"$work/lotto.csv"
for game in keno lotto; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$cli" import "$work/$game.csv" --history "$work/$game.tarvelo" >/dev/null
    read -r seconds kib <"$work/time"
    echo "$game: 100,000 draws, input $(stat -c %s "$work/$game.csv") bytes, store $(stat -c %s "$work/$game.tarvelo") bytes, import ${seconds} s, peak ${kib} KiB"
done

# 10 tickets of 10 numbers over the 100,000 draws of 20 of 80: whole-process time and memory.
awk 'BEGIN { srand(11); for (t = 0; t < 10; ++t) { for (i = 1; i <= 80; ++i) seen[i] = 0; line = ""
     for (k = 0; k < 10;) { v = int(rand() * 80) + 1; if (!seen[v]) { seen[v] = 1; line = line (k ? " " : "") v; ++k } }
     print line } }' >"$work/tickets.txt"
: >"$work/tickets.times"
i=0
while [ "$i" -lt "$repeats" ]; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$cli" history-tickets "$work/keno.tarvelo" \
        --game "$here/examples/games/lotto-20-80.toml" --tickets "$work/tickets.txt" >/dev/null
    cat "$work/time" >>"$work/tickets.times"
    i=$((i + 1))
done
echo "history-tickets, 10 tickets over 100,000 draws of 20 of 80: median $(cut -d' ' -f1 "$work/tickets.times" | median) s, peak $(cut -d' ' -f2 "$work/tickets.times" | median) KiB"

for game in keno lotto; do
    : >"$work/randomness.times"
    i=0
    while [ "$i" -lt "$repeats" ] && [ "$i" -lt 5 ]; do
        /usr/bin/time -f '%e %M' -o "$work/time" "$cli" -q "$work/$game.tarvelo" history-randomness >/dev/null
        cat "$work/time" >>"$work/randomness.times"
        i=$((i + 1))
    done
    echo "history-randomness over the 100,000 draws of $game: median $(cut -d' ' -f1 "$work/randomness.times" | median) s, peak $(cut -d' ' -f2 "$work/randomness.times" | median) KiB"
done


# Peak memory against input: the keno file repeated, two years later each time, cut to 1, 4 and
# 16 MiB; beside it the same file imported into a draws file (the latest 200 draws) as today.
: >"$work/big.csv"
copy=0
while [ "$(stat -c %s "$work/big.csv")" -lt $((16 << 20)) ]; do
    awk -v shift=$((copy * 2)) -F';' 'NR > 1 { $1 = (substr($1, 1, 4) + shift) substr($1, 5); print }' OFS=';' \
        "$work/keno.csv" >>"$work/big.csv"
    copy=$((copy + 1))
done
for mib in 1 4 16; do
    { head -1 "$work/keno.csv"; head -c $((mib << 20)) "$work/big.csv" | sed '$d'; } >"$work/cut.csv"
    rm -f "$work/cut.tarvelo"
    /usr/bin/time -f '%M' -o "$work/time" "$cli" import "$work/cut.csv" --history "$work/cut.tarvelo" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; }
    size=$(stat -c %s "$work/cut.csv")
    kib=$(cat "$work/time")
    /usr/bin/time -f '%M' -o "$work/time" "$cli" import "$work/cut.csv" "$work/cut.txt" >/dev/null 2>&1 || true
    plain=$(cat "$work/time")
    echo "input ${size} bytes: peak ${kib} KiB ($(awk -v k="$kib" -v s="$size" 'BEGIN { printf "%.1f", k * 1024 / s }') x input); into a draws file ${plain} KiB"
done
