#!/bin/sh
# Sets up, builds and starts Pellox.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPELLOX_TESTS=OFF -DPELLOX_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target pellox
exec build/app/pellox "$@"
