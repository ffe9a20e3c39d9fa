#!/usr/bin/env bash
# Builds and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
tarvelo_install_deps

export QT_QPA_PLATFORM=offscreen
for preset in release asan; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "== $preset tests"
    ctest --preset "$preset" -j2
done

# A short fuzzing run of the loader and the commands behind it, where clang is present. New
# inputs go to a scratch folder; the corpus in the repository holds only the seeds.
if command -v clang++-14 >/dev/null; then
    echo "== fuzz build"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    echo "== fuzz run (60 s)"
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # The target changes the current directory: the folders are given in full.
    timeout 180 build/fuzz/tarvelo_loader_fuzz -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$scratch" "$PWD/fuzz/corpus"
fi
