#!/usr/bin/env bash
# Builds Tarvelo and runs it on the bundled example draws.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
tarvelo_install_deps

cmake --preset release -DTARVELO_BUILD_TESTS=OFF -DTARVELO_BUILD_BENCH=OFF >/dev/null
cmake --build --preset release
bin=$PWD/build/release
cd examples
if [ -x "$bin/src/app/tarvelo" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$bin/src/app/tarvelo" "$@"
fi
[ -x "$bin/src/app/tarvelo" ] && echo "No display: running tarvelo-cli on the example instead."
exec "$bin/tarvelo-cli" draws-6-45.txt draws coverage "$@"
