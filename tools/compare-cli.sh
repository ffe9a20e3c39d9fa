#!/usr/bin/env bash
# Runs two builds of tarvelo-cli on the same draws files and command lines and reports every
# difference in what they print, their exit statuses and every file they write (reports, --grid,
# --chart-data). Usage: tools/compare-cli.sh OLD_CLI NEW_CLI DRAWS_FILE...
set -uo pipefail
old=$(realpath "$1") new=$(realpath "$2")
shift 2
commands=(draws coverage minimum maximum staleness backtest-minimum backtest-maximum
    backtest-staleness global-minimum global-maximum global-staleness combination significance
    walk-forward randomness)
lines=()
for c in "${commands[@]}"; do lines+=("$c"); done
lines+=("global-minimum significance" "backtest-maximum significance walk-forward"
    "combination significance randomness" "minimum staleness combination")
scratch=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$scratch"' EXIT
runs=0 differ=0
for draws in "$@"; do
    for line in "${lines[@]}"; do
        for start in "" 20 150; do
            for which in old new; do
                d="$scratch/$which"
                rm -rf "$d" && mkdir -p "$d"
                cp "$draws" "$d/draws.txt"
                cli=$old
                [ "$which" = new ] && cli=$new
                # shellcheck disable=SC2086
                (cd "$d" && "$cli" ${start:+--start $start} --runs 30 --grid grid.tsv \
                    --chart-data chart.tsv draws.txt $line >stdout 2>stderr
                echo $? >status)
            done
            runs=$((runs + 1))
            if ! diff -r "$scratch/old" "$scratch/new" >/dev/null; then
                differ=$((differ + 1))
                echo "DIFFERS: $(basename "$draws") start=${start:-none}: $line"
                diff -r "$scratch/old" "$scratch/new" | head -5
            fi
        done
    done
done
echo "$runs runs compared, $differ differ"
[ "$differ" -eq 0 ]
