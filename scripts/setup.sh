#!/bin/sh
# Installs the Debian packages Pellox needs: to build and run it by default,
# and with --test also what its tests, benchmarks, fuzzers, the second
# compiler and the package check need.
# Idempotent and non-interactive; run as root or with sudo available.
set -eu
# Building and running: the windows speak X11 themselves (libx11-dev,
# libxext-dev for shared-memory frames, libxtst-dev for the paste back); text
# goes through the desktop's text stack (HarfBuzz, FriBidi, ICU); sounds go to
# the desktop's sound service through the PulseAudio client, loaded at the
# first sound (libpulse-dev for its headers). lld lays out the code that
# runs at start together (scripts/start-order.sh).
PACKAGES="
  cmake g++ make pkg-config lld
  libfreetype-dev libfontconfig-dev libx11-dev libxext-dev libxtst-dev libxrandr-dev
  libharfbuzz-dev libfribidi-dev libicu-dev libpulse-dev
  fonts-liberation2 fonts-dejavu-core fonts-noto-core
"
# Testing: GoogleTest, the test locales, a virtual X server with the tools
# that drive it and two window managers, a Wayland compositor with XWayland,
# a sound server, two Syncthing instances, clang and the formatter, and the
# package tools.
TEST_PACKAGES="
  libgtest-dev locales
  xvfb xauth xdotool xclip x11-utils openbox fluxbox
  weston xwayland wl-clipboard
  clang clang-format-14 libclang-rt-14-dev llvm-14
  dpkg-dev file lintian strace python3
  syncthing
  pulseaudio pulseaudio-utils
"
case "${1:-}" in
  --test) PACKAGES="$PACKAGES $TEST_PACKAGES" ;;
  "") ;;
  *)
    echo "usage: scripts/setup.sh [--test]" >&2
    exit 2
    ;;
esac
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
