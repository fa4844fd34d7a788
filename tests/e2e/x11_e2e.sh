#!/bin/sh
# x11_e2e.sh PELLOX X_TOOL SCALE_PROBE  (run under with-xvfb.sh)
# The X11 backend against what other clients and the keyboard do:
# - another client destroys the add-item window while its modal run lasts:
#   the run ends as a Cancel would, the program goes on answering (the
#   window is made again for the next clip) and SIGTERM saves the clips;
# - a compose sequence of the test's own compose file typed into the edit
#   arrives as its character, through the input method;
# - with shared memory off, the frames reach the server through plain
#   requests, magnified or not.
set -u
program=$1
xtool=$2
probe=$3
. "$(dirname "$0")/common.sh"
need_tools xdotool od
start_work
keep_server

XDG_STATE_HOME="$work/state"
export XDG_STATE_HOME
cp "$program" "$work/pellox"
clips="$work/Varnoth.Man"
start() {
  "$work/pellox" >"$work/out" 2>&1 &
  pid=$!
  eventually visible Pellox || fail "the main window did not appear"
  main_corner
}
add_and_end() {
  close_add
  kill -TERM "$pid"
  ended 0
}

# Destroyed by another client during its modal run.
: >"$clips"
start
open_add
"$xtool" destroy "$aw" || fail "x_tool could not destroy the add-item window"
eventually hidden 'Pellox .* Add a clip' || fail "the add-item window is still shown"
running || fail "the program ended when its window was destroyed: $(cat "$work/out")"
open_add
xdotool type --delay 20 "made again"
add_and_end
[ "$(hex "$clips")" = "6d61646520616761696e0d0a" ] || fail "after the destroyed window: $(hex "$clips")"
echo "ok: a window destroyed by another client ends its modal run; the program goes on"

# A compose sequence through the input method, from a compose file of our own.
code=$("$xtool" bindkey Multi_key) || fail "no key for Multi_key"
printf '<Multi_key> <o> <e> : "\305\223"\n<Multi_key> <a> <a> : "\303\245"\n' >"$work/Compose"
: >"$clips"
XCOMPOSEFILE="$work/Compose" LANG=C.UTF-8 XMODIFIERS="" start
open_add
xdotool type --delay 20 "x"
xdotool key --delay 50 Multi_key o e Multi_key a a
add_and_end
[ "$(hex "$clips")" = "78c593c3a50d0a" ] || fail "composed: $(hex "$clips") (Multi_key is key $code)"
echo "ok: compose sequences typed into an edit"

# Plain requests instead of shared memory: the frames read back from the
# server, at scale 1 and 3.
for scale in 1 3; do
  PELLOX_NO_SHM=1 "$probe" 96 $scale >"$work/probe" 2>&1
  [ "$(cat "$work/probe")" = "$(printf 'scale %s\nok' $scale)" ] || fail "without shared memory: $(cat "$work/probe")"
done
echo "ok: frames through plain requests without shared memory"
