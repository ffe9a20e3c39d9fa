#!/usr/bin/env bash
# Builds and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then builds the Debian package and checks what it holds.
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

echo "== package"
tools/check-package.sh build/release
