#!/usr/bin/env bash
# The whole «Комбинация» process, and tarvelo-cli's start-up alone (--version), against starting
# /bin/true: all are spawned in turn, round after round, so that a busy machine slows them
# alike; prints the medians and their ratios, then the peak memory of one run. Any further
# tarvelo-cli given (another build, the one before a change) runs «Комбинация» in the same rounds.
#
#   bench/process-ratio.sh [ROUNDS] [DRAWS_FILE] [BUILD_DIR] [OTHER_CLI...]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-300}
draws=${2:-tests/data/lotto-20-80.txt}
build=${3:-build/release}
others=("${@:4}")
cmake --build "$build" --target tarvelo-cli tarvelo_spawn_bench >/dev/null

# The reports are written beside the draws file: a copy in a scratch folder. Each program is
# timed as a fresh copy too, all alike: the same bytes from a file long in the page cache (the
# build's own, run all day) were seen to start some 0.15 ms slower than from a new copy, a state
# of the kernel's cache (it had collapsed much of its file cache into huge pages), not of the
# program.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$draws" "$work/draws.txt"
cp "$build/tarvelo-cli" "$work/tarvelo-cli"
cli="$work/tarvelo-cli"

commands=(/bin/true -- "$cli" --version -- "$cli" "$work/draws.txt" combination)
count=0
for other in "${others[@]}"; do
    count=$((count + 1))
    cp "$other" "$work/other-$count"
    commands+=(-- "$work/other-$count" "$work/draws.txt" combination)
done
"$build/bench/tarvelo_spawn_bench" "$rounds" "${commands[@]}"
if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "peak memory of one run: %M KB" "$cli" "$work/draws.txt" combination >/dev/null
fi
