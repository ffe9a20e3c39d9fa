#!/usr/bin/env bash
# The whole «Комбинация» process against starting /bin/true: both are spawned in turn, round
# after round, so that a busy machine slows them alike; prints the medians and their ratio, then
# the peak memory of one run.
#
#   bench/process-ratio.sh [ROUNDS] [DRAWS_FILE] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-300}
draws=${2:-tests/data/lotto-20-80.txt}
build=${3:-build/release}
cmake --build "$build" --target tarvelo-cli tarvelo_spawn_bench >/dev/null

# The reports are written beside the draws file: a copy in a scratch folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$draws" "$work/draws.txt"
cli=$(realpath "$build/tarvelo-cli")

"$build/bench/tarvelo_spawn_bench" "$rounds" /bin/true -- "$cli" "$work/draws.txt" combination
if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "peak memory of one run: %M KB" "$cli" "$work/draws.txt" combination >/dev/null
fi
