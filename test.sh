#!/usr/bin/env bash
# Checks the formatting, then builds and runs every test with warnings as errors: once in a
# normal build, once under AddressSanitizer and UndefinedBehaviorSanitizer, and once as the core
# alone with Qt hidden from CMake.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
tarvelo_install_deps "${TARVELO_TEST_PACKAGES[@]}"

echo "== format"
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror

export QT_QPA_PLATFORM=offscreen
for preset in release asan core; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "== $preset tests"
    ctest --preset "$preset" -j2
done
