#!/usr/bin/env bash
# Checks that every header included from outside the project comes from a package that
# tools/deps.sh installs, and the formatting; then builds and runs every test with warnings as
# errors: once in a normal build, once under AddressSanitizer and UndefinedBehaviorSanitizer, and
# once as the core alone with Qt hidden from CMake; then builds the Debian package and checks what
# it holds, and runs every fuzz target of fuzz/targets.txt for a short while.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
tarvelo_install_deps "${TARVELO_TEST_PACKAGES[@]}"

echo "== dependencies ($SECONDS s)"
tools/check-deps.sh

echo "== format ($SECONDS s)"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
echo "== layers ($SECONDS s)"
tools/check-layers.sh

export QT_QPA_PLATFORM=offscreen
# ./run.sh configures the release build without the tests and benchmarks, and CMake keeps that
# in its cache: the options are set here again, and a build without tests fails.
for preset in release asan core; do
    echo "== $preset build ($SECONDS s)"
    options=(-DTARVELO_BUILD_TESTS=ON)
    [ "$preset" = release ] && options+=(-DTARVELO_BUILD_BENCH=ON)
    cmake --preset "$preset" "${options[@]}" >/dev/null
    cmake --build --preset "$preset"
    echo "== $preset tests ($SECONDS s)"
    ctest --preset "$preset" -j2 --no-tests=error
done

echo "== package ($SECONDS s)"
tools/check-package.sh build/release

echo "== fuzz build ($SECONDS s)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# A short run of every target in fuzz/targets.txt, all side by side (each takes one core).
# New inputs go to a scratch folder, the corpus in the repository holds only the seeds; a crash's
# input is kept in build/fuzz/artifacts.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts=$PWD/build/fuzz/artifacts
mkdir -p "$artifacts"
fuzz_names=() fuzz_pids=() longest=0
while read -r name seconds max_len dirs; do
    [[ $seconds =~ ^[0-9]+$ && $max_len =~ ^[0-9]+$ && -n $dirs ]] ||
        { echo "fuzz/targets.txt: bad line: $name $seconds $max_len $dirs" >&2; exit 1; }
    [ -x "build/fuzz/$name" ] || { echo "fuzz/targets.txt: no target build/fuzz/$name" >&2; exit 1; }
    # The targets change the current directory: the folders are given in full.
    read -ra rel <<<"$dirs"
    full=()
    for dir in "${rel[@]}"; do
        [ -d "$dir" ] || { echo "fuzz/targets.txt: $name: no folder $dir" >&2; exit 1; }
        full+=("$PWD/$dir")
    done
    mkdir "$scratch/$name"
    timeout $((seconds + 300)) "build/fuzz/$name" -max_total_time="$seconds" -max_len="$max_len" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
        "$scratch/$name" "${full[@]}" >"$scratch/$name.log" 2>&1 &
    fuzz_names+=("$name") fuzz_pids+=($!)
    [ "$seconds" -gt "$longest" ] && longest=$seconds
done < <(sed 's/#.*//' fuzz/targets.txt | awk 'NF')
echo "== fuzz run (${#fuzz_names[@]} targets side by side, ${longest} s; $SECONDS s)"
fuzz_failed=()
for i in "${!fuzz_names[@]}"; do
    name=${fuzz_names[$i]}
    if wait "${fuzz_pids[$i]}"; then
        echo "$name: $(grep -E '^stat::number_of_executed_units' "$scratch/$name.log" | awk '{print $2}') runs," \
            "corpus $(grep -Eo 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$scratch/$name.log" | tail -1 | cut -c7-)"
    else
        echo "== $name failed:"
        tail -n 60 "$scratch/$name.log"
        fuzz_failed+=("$name")
    fi
done
[ ${#fuzz_failed[@]} -eq 0 ] || { echo "fuzz: failed: ${fuzz_failed[*]}" >&2; exit 1; }
echo "== passed in $SECONDS s"
