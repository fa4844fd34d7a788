#!/bin/sh
# Builds everything a second time with clang, in build-clang, with its
# warnings (-Wall -Wextra -Wshadow-field) as errors: a second compiler finds
# what the first lets pass. System headers and GoogleTest come in as system
# includes, so only the project's own code is held to this.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --test
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_CXX_FLAGS=-Wshadow-field -Werror" >/dev/null
cmake --build build-clang -j"$(nproc)"
