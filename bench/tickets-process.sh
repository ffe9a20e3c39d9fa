#!/usr/bin/env bash
# Whole tarvelo-cli processes of the tickets commands against starting /bin/true, round after
# round (medians): odds for 10 tickets of 6 of 45, odds for 3 overlapping 10-number tickets of
# 20 of 80, and the check of 1000 tickets against 200 draws of 6 of 45.
#
#   bench/tickets-process.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-30}
build=${2:-build/release}
cmake --build "$build" --target tarvelo-cli tarvelo_spawn_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli=$(realpath "$build/tarvelo-cli")
cp examples/draws-6-45.txt "$work/draws.txt"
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
# Seeded random tickets (awk's generator, seed fixed).
tickets() { awk -v count="$1" -v n=45 'BEGIN { srand(11); for (t = 0; t < count; ++t) {
    delete used; line = ""; for (i = 0; i < 6; ) { x = int(rand() * n) + 1;
    if (!(x in used)) { used[x] = 1; line = line x " "; ++i } } print line } }'; }
tickets 10 >"$work/10.txt"
tickets 1000 >"$work/1000.txt"
printf '1 2 3 4 5 6 7 8 9 10\n6 7 8 9 10 11 12 13 14 15\n1 3 5 7 9 11 13 15 17 19\n' \
    >"$work/keno.txt"

cd "$work"
echo "odds, 10 tickets of 6 of 45:"
"$OLDPWD/$build/bench/tarvelo_spawn_bench" "$rounds" /bin/true -- \
    "$cli" odds --game 6-45.toml --tickets 10.txt -q
echo "odds, 3 overlapping tickets of 10 numbers, 20 of 80:"
"$OLDPWD/$build/bench/tarvelo_spawn_bench" "$rounds" /bin/true -- \
    "$cli" odds --game "$OLDPWD/examples/games/lotto-20-80.toml" --tickets keno.txt -q
echo "tickets, 1000 tickets over 200 draws:"
"$OLDPWD/$build/bench/tarvelo_spawn_bench" "$rounds" /bin/true -- \
    "$cli" -q --game 6-45.toml --tickets 1000.txt draws.txt tickets
