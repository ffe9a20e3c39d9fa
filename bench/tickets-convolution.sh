#!/usr/bin/env bash
# The band and p-value of `tickets` over 200 draws of 7 from 37 with a prize for any three
# numbers (the profile as it was before its bonus tiers were corrected): 3 tickets are convolved
# exactly; for 6 and 10 the convolution goes beyond its budget and the check falls back to
# simulated histories. Times each whole run, side by side for every tarvelo-cli given.
#
#   bench/tickets-convolution.sh [ROUNDS] [TARVELO_CLI...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
shift $(($# > 0 ? 1 : 0))
[ $# -gt 0 ] || set -- "$here/build/release/tarvelo-cli"
cmake --build "$here/build/release" --target tarvelo_spawn_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/7-37.toml" <<'EOF'
name = "7 из 37"
currency = "иен"
price = 300
main = [7, 37]
tickets_sold = 10000000

[[tier]]
main = 7
shared = 600000000

[[tier]]
main = 6
prize = 1000000

[[tier]]
main = 5
prize = 9000

[[tier]]
main = 4
prize = 1400

[[tier]]
main = 3
prize = 1000
EOF
# Seven distinct numbers of 37 a line, in the draws file's fixed columns, and as tickets.
seven() {
    awk -v seed="$1" -v count="$2" -v draws="$3" 'BEGIN {
        srand(seed)
        if (draws) print "07 37"
        for (r = 1; r <= count; ++r) {
            for (k = 1; k <= 37; ++k) taken[k] = 0
            line = draws ? sprintf("%04d  ", r) : ""
            for (c = 0; c < 7; ++c) {
                do n = int(rand() * 37) + 1; while (taken[n]); taken[n] = 1
                line = line (draws ? sprintf("%02d", n) : (c ? " " : "") n)
            }
            printf "%s%s\n", line, draws ? " 00" : ""
        } }'
}
seven 5 200 1 | sed 's/$/\r/' >"$work/draws.txt"
for count in 3 6 10; do
    seven "$count" "$count" 0 >"$work/$count.txt"
    commands=()
    for cli in "$@"; do
        [ ${#commands[@]} -eq 0 ] || commands+=(--)
        commands+=("$(realpath "$cli")" -q "$work/draws.txt" tickets --game "$work/7-37.toml"
            --tickets "$work/$count.txt")
    done
    echo "$count tickets:"
    "$here/build/release/bench/tarvelo_spawn_bench" "$rounds" "${commands[@]}"
done
