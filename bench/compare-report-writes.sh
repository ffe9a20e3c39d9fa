#!/usr/bin/env bash
# Whole-process timing of a `combination` run (load, three global back-tests, six reports
# written) by two builds of tarvelo-cli side by side, to show what a way of writing the reports
# costs. The runs alternate between the two builds, so that the noise of a shared machine falls
# on both alike.
#
#   bench/compare-report-writes.sh OLD_CLI NEW_CLI [RUNS]
#
# Prints the median wall time of each and their ratio, and checks that both wrote the same
# comb.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for build in old new; do
    mkdir "$work/$build"
    cp "$here/tests/data/lotto-20-80.txt" "$work/$build/draws.txt"
done

python3 - "$(realpath "$1")" "$(realpath "$2")" "${3:-200}" "$work" <<'PY'
import resource, statistics, subprocess, sys, time
old, new, runs, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
builds = {"old": old, "new": new}
times = {name: [] for name in builds}
cpu = {name: [] for name in builds}
for i in range(runs + 10):
    for name, cli in builds.items():
        used = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run([cli, f"{work}/{name}/draws.txt", "combination"],
                       stdout=subprocess.DEVNULL, check=True)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if i >= 10:  # the first runs warm the caches
            times[name].append(wall)
            cpu[name].append((after.ru_utime - used.ru_utime, after.ru_stime - used.ru_stime))
# Wall time is what the user waits for; on a loaded machine the CPU time of the process, user
# and system, shows its own cost better.
for name in builds:
    user = statistics.median(u for u, _ in cpu[name]) * 1000
    system = statistics.median(s for _, s in cpu[name]) * 1000
    print(f"{name}: median wall {statistics.median(times[name]) * 1000:.2f} ms, "
          f"user {user:.2f} ms, system {system:.2f} ms over {runs} runs")
ratio = statistics.median(times["new"]) / statistics.median(times["old"])
print(f"new/old wall: {ratio:.3f}")
PY
cmp "$work/old/comb.txt" "$work/new/comb.txt" && echo "comb.txt: identical"
