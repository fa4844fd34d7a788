#!/bin/sh
# with-xvfb.sh COMMAND [ARG...]
# Runs COMMAND with DISPLAY set to a virtual X server of its own (XVFB_SCREEN
# pixels, 1024x768 unless set, of XVFB_DEPTH bits, 24 unless set, on a
# display number the server picks free),
# then stops the server (its process id is in XVFB_PID meanwhile)
# and exits with COMMAND's status. Exits 77, which CTest takes as "skipped",
# when Xvfb is not installed.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: end-to-end test skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# -noreset: the server keeps running when its last client leaves, instead of
# refusing connections while it starts afresh between two clients of a test.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768}x${XVFB_DEPTH:-24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
tries=0
while [ ! -s "$work/display" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 200 ]; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    kill "$server" 2>/dev/null
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$work/display")"
# XVFB_PID: for a test that takes the server away under its clients.
XVFB_PID=$server
export DISPLAY XVFB_PID
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
