#!/bin/sh
# Installs the Debian packages Pellox needs to build, run and test.
# Idempotent and non-interactive; run as root or with sudo available.
set -eu
# The windows speak X11 themselves (libx11-dev, libxext-dev for shared-memory
# frames); sounds go to the desktop's sound service through the PulseAudio
# client, loaded at the first sound (libpulse-dev for its headers). weston, xwayland and wl-clipboard run the end-to-end
# test under a Wayland compositor.
PACKAGES="
  cmake g++ make pkg-config
  libfreetype-dev libfontconfig-dev libx11-dev libxext-dev
  libharfbuzz-dev libfribidi-dev libicu-dev
  fonts-liberation2 fonts-dejavu-core fonts-noto-core
  libgtest-dev locales
  xvfb xauth xdotool xclip x11-utils openbox fluxbox
  weston xwayland wl-clipboard
  clang clang-format-14 libclang-rt-14-dev llvm-14
  dpkg-dev file lintian strace python3
  syncthing
  libpulse-dev pulseaudio pulseaudio-utils
"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
