#!/bin/sh
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every test, the end-to-end tests on a virtual X server included.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DPELLOX_SANITIZE=ON -DPELLOX_BENCH=OFF >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)"
