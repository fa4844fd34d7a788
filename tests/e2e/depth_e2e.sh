#!/bin/sh
# depth_e2e.sh PROBE
# The X11 backend reports the bits a pixel takes on X servers of 8, 16 and 24
# bits of colour depth (the last kept in 32-bit pixels).
set -u
probe=$1
here=$(dirname "$0")
# The probe uses Xlib, whose own allocations at exit are not ours.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export ASAN_OPTIONS
for pair in "8 8" "16 16" "24 32"; do
  set -- $pair
  bits=$(XVFB_DEPTH=$1 sh "$here/with-xvfb.sh" "$probe" depth)
  status=$?
  [ "$status" -eq 77 ] && exit 77
  [ "$status" -eq 0 ] || { echo "FAIL: the probe failed at depth $1: $bits"; exit 1; }
  [ "$bits" = "$2" ] || { echo "FAIL: depth $1 gave $bits bits a pixel, not $2"; exit 1; }
  echo "ok: depth $1 is $2 bits a pixel"
done
