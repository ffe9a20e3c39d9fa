#!/usr/bin/env bash
# The sets of tickets whose chances took longest: wall time and peak memory of whole
# tarvelo-cli odds runs, each cut off after LIMIT seconds (the median of ROUNDS runs):
#   - 100 random tickets of examples/games/4-20-4-20.toml;
#   - 100,000 random tickets of 6 of 45;
#   - 6 of 45 with a second pool 2 of 80 and one system line of 10 + 20 numbers.
# Give two builds to see them side by side (an older tarvelo-cli, then this one).
#
#   bench/odds-worst-cases.sh [ROUNDS] [LIMIT] CLI...
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
limit=${2:-60}
shift 2 || true
[ $# -gt 0 ] || set -- build/release/tarvelo-cli
games=$PWD/examples/games

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/6-45.toml" <<'TOML'
price = 100
main = [6, 45]
tickets_sold = 1000000
[[tier]]
main = 6
shared = 10000000
[[tier]]
main = 5
prize = 15000
[[tier]]
main = 4
prize = 1500
[[tier]]
main = 3
prize = 150
TOML
cat >"$work/6-45-2-80.toml" <<'TOML'
price = 100
main = [6, 45]
second = [2, 80]
[[tier]]
main = 6
second = 2
prize = 10000000
[[tier]]
main = 6
prize = 1000000
[[tier]]
main = 5
second = 2
prize = 100000
[[tier]]
main = 5
prize = 10000
[[tier]]
main = 4
prize = 500
[[tier]]
main = 3
prize = 50
TOML
# Seeded random tickets (awk's generator, seed fixed): COUNT lines of MARKED of 1..N, then
# "|" and MARKED2 of 1..N2 when given.
tickets() { awk -v count="$1" -v m="$2" -v n="$3" -v m2="${4:-0}" -v n2="${5:-0}" 'BEGIN {
    srand(11); for (t = 0; t < count; ++t) { delete used; line = "";
    for (i = 0; i < m; ) { x = int(rand() * n) + 1; if (!(x in used)) { used[x] = 1; line = line x " "; ++i } }
    if (m2 > 0) { line = line "|"; delete used;
        for (i = 0; i < m2; ) { x = int(rand() * n2) + 1; if (!(x in used)) { used[x] = 1; line = line " " x; ++i } } }
    print line } }'; }
tickets 100 4 20 4 20 >"$work/4-20.txt"
tickets 100000 6 45 >"$work/100000.txt"
echo "1 2 3 4 5 6 7 8 9 10 | 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20" >"$work/wide.txt"

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One case: seconds and MB (medians), or "> LIMIT s" when a run was cut off.
measure() {
    local cli=$1 label=$2 game=$3 file=$4
    local times=() sizes=() cut=0
    for ((r = 0; r < rounds; ++r)); do
        local start end status=0
        start=$(date +%s%N)
        (cd "$work" && timeout "$limit" /usr/bin/time -f '%M' -o "$work/rss" \
            "$cli" odds --game "$game" --tickets "$file" -q 2>/dev/null) || status=$?
        end=$(date +%s%N)
        if [ "$status" -eq 124 ]; then
            cut=1
            break
        fi
        times+=("$(((end - start) / 1000000))")
        sizes+=("$(tail -1 "$work/rss")")
    done
    if [ "$cut" -eq 1 ]; then
        printf '  %-52s > %s s (cut off)\n' "$label" "$limit"
    else
        printf '  %-52s %8.2f s %8.1f MB\n' "$label" \
            "$(printf '%s\n' "${times[@]}" | median | awk '{ print $1 / 1000 }')" \
            "$(printf '%s\n' "${sizes[@]}" | median | awk '{ print $1 / 1024 }')"
    fi
}

for cli in "$@"; do
    cli=$(realpath "$cli")
    echo "$cli:"
    measure "$cli" "4 из 20 + 4 из 20, 100 random tickets" "$games/4-20-4-20.toml" 4-20.txt
    measure "$cli" "6 of 45, 100,000 random tickets" 6-45.toml 100000.txt
    measure "$cli" "6 of 45 + 2 of 80, one system line 10 | 20" 6-45-2-80.toml wide.txt
done
