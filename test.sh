#!/usr/bin/env bash
# Checks the formatting, then builds and runs every test with warnings as errors: once in a
# normal build, once under AddressSanitizer and UndefinedBehaviorSanitizer, and once as the core
# alone with Qt hidden from CMake; then builds the Debian package and checks what it holds.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
tarvelo_install_deps "${TARVELO_TEST_PACKAGES[@]}"

echo "== format"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
echo "== layers"
tools/check-layers.sh

export QT_QPA_PLATFORM=offscreen
for preset in release asan core; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "== $preset tests"
    ctest --preset "$preset" -j2
done

echo "== package"
tools/check-package.sh build/release

# A short fuzzing run of the loader and the commands behind it, where clang and libFuzzer are
# installed. New
# inputs go to a scratch folder; the corpus in the repository holds only the seeds.
fuzz_ready=yes
for pkg in "${TARVELO_FUZZ_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' || fuzz_ready=no
done
if [ "$fuzz_ready" = yes ]; then
    echo "== fuzz build"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    echo "== fuzz run (60 s)"
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # The target changes the current directory: the folders are given in full.
    timeout 180 build/fuzz/tarvelo_loader_fuzz -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$scratch" "$PWD/fuzz/corpus"
    echo "== import fuzz run (60 s)"
    scratch_import=$(mktemp -d)
    trap 'rm -rf "$scratch" "$scratch_import"' EXIT
    timeout 180 build/fuzz/tarvelo_import_fuzz -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 "$scratch_import" "$PWD/fuzz/import-corpus" \
        "$PWD/tests/data/import"
fi
