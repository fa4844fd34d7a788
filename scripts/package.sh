#!/bin/sh
# package.sh [DIR]
# Sets up, builds Pellox with Debian's hardening flags and makes its Debian
# package, pellox_<version>_<arch>.deb, in DIR (by default the current
# directory). Install it with: sudo apt install ./pellox_*.deb
set -eu
out=$(cd "${1:-.}" && pwd)
cd "$(dirname "$0")/.."
scripts/setup.sh --test
# Debian's build flags with every hardening feature; -fno-ident leaves out
# the compiler's version note, which a stripped program does not need.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) -fno-ident"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DPELLOX_TESTS=OFF -DPELLOX_BENCH=OFF >/dev/null
cmake --build build-deb -j"$(nproc)" --target pellox
cd build-deb
cpack -G DEB -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
ls "$out"/pellox_*.deb
