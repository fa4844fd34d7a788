#!/bin/sh
# weston_e2e.sh PELLOX  (run under with-xvfb.sh: Weston's window lives there)
# The program under a Wayland compositor, through XWayland: Weston nested in
# the virtual X server, with a runtime directory of its own. The pointer is
# driven on the outer server, as a user's would reach Weston: the window
# appears, a double-click copies a clip that wl-paste reads from the Wayland
# clipboard, and a drag of the title strip moves the window (Weston moves
# it, asked through _NET_WM_MOVERESIZE).
set -u
program=$1
. "$(dirname "$0")/common.sh"
for tool in weston Xwayland wl-paste xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: the test under Weston is skipped"
    exit 77
  fi
done
start_work
keep_server
outer=$DISPLAY
mkdir -m 700 "$work/runtime"
XDG_STATE_HOME="$work/state"
export XDG_STATE_HOME
XDG_RUNTIME_DIR="$work/runtime" weston --backend=x11-backend.so --use-pixman --xwayland --socket=pellox-e2e \
  --width=1024 --height=768 --idle-time=0 --log="$work/weston.log" >/dev/null 2>&1 &
helpers="$helpers $!"
xwayland() { grep -q 'xserver listening on display :' "$work/weston.log" 2>/dev/null; }
eventually xwayland || fail "Weston did not start XWayland: $(cat "$work/weston.log")"
inner=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
weston_window() { w=$(xdotool search --classname '^weston' | head -n 1) && [ -n "$w" ]; }
eventually weston_window || fail "Weston's window did not appear"
eval "$(xdotool getwindowgeometry --shell "$w")"
WX=$X
WY=$Y

cp "$program" "$work/pellox"
printf 'hello wayland\r\n' >"$work/Varnoth.Man"
DISPLAY=$inner "$work/pellox" >"$work/out" 2>&1 &
pid=$!
on_inner() { DISPLAY=$inner xdotool "$@"; }
# The window's place on the screen (xdotool counts the frame that Weston
# puts around it twice).
geometry() {
  window=$(on_inner search --onlyvisible --name '^Pellox$' 2>/dev/null | head -n 1)
  [ -n "$window" ] || return 1
  DISPLAY=$inner xwininfo -id "$window" >"$work/info" 2>/dev/null || return 1
  X=$(sed -n 's/.*Absolute upper-left X: *//p' "$work/info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' "$work/info")
  [ -n "$X" ] && [ -n "$Y" ]
}
EVENTUALLY_SECONDS=40 eventually geometry || fail "the main window did not appear under Weston"
MX=$X
MY=$Y
echo "ok: the window appears under Weston (at $MX,$MY)"

# The pointer on the outer server, at a place of Weston's screen.
at() { xdotool mousemove $((WX + $1)) $((WY + $2)); }
# wl-paste writes to a file, not a pipe: what it leaves running (a transfer
# that XWayland never ends, on a loaded machine) cannot hold the test.
paste_now() {
  XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=pellox-e2e timeout -k 1 5 wl-paste --no-newline \
    >"$work/pasted" 2>&1 </dev/null
}
pasted() {
  paste_now
  [ "$(cat "$work/pasted")" = "hello wayland" ]
}
# Weston may take a first click to activate a window that has just
# appeared: the double-click is given again until the clip is pasted.
copy_clip() {
  at $((MX + 32 + 20)) $((MY + 56 + 7))
  sleep 0.2
  xdotool click --repeat 2 --delay 100 1
  sleep 0.3
  pasted
}
# Each try takes half a second or more: ten of them, not the count that
# eventually makes.
tries=0
until copy_clip; do
  tries=$((tries + 1))
  [ "$tries" -lt 10 ] ||
    fail "wl-paste reads '$(cat "$work/pasted")'; the X clipboard under Weston holds '$(DISPLAY=$inner timeout 5 xclip -o -selection clipboard 2>&1)'"
done
echo "ok: a double-click copies a clip that wl-paste reads"

at $((MX + 100)) $((MY + 10))
sleep 0.3
xdotool mousedown 1
sleep 0.2
for step in 1 2 3 4 5 6 7 8; do
  at $((MX + 100 + 5 * step)) $((MY + 10 + 4 * step))
  sleep 0.05
done
sleep 0.2
xdotool mouseup 1
moved() { geometry && [ "$X" -eq $((MX + 40)) ] && [ "$Y" -eq $((MY + 32)) ]; }
eventually moved || fail "dragged by the title strip from $MX,$MY to $X,$Y, not $((MX + 40)),$((MY + 32))"
echo "ok: a drag of the title strip moves the window"

at $((X + 256 + 8)) $((Y + 1 + 8))
sleep 0.3
xdotool click 1
ended 0
# Weston and its XWayland end before the runtime directory goes.
# shellcheck disable=SC2086
stop $helpers
helpers=""
