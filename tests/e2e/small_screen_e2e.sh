#!/bin/sh
# small_screen_e2e.sh PELLOX  (run under with-xvfb.sh with XVFB_SCREEN=1280x1024)
# The program at scale 3 on a 1280 x 1024 screen, 426 x 341 pixels of its
# own: the help window, wider in its layout, opens inside the screen, and its
# buttons, clicked at their places, work.
set -u
program=$1
. "$(dirname "$0")/common.sh"
need_tools xdotool
start_work
keep_server

k=3
"$program" --scale $k >"$work/out" 2>&1 &
pid=$!
eventually visible Pellox || fail "the main window did not appear"
main=$(xdotool search --onlyvisible --name '^Pellox$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$main")"
# The keyboard follows the pointer here (no window manager).
xdotool mousemove $((X + 100 * k)) $((Y + 100 * k))
sleep 0.1
xdotool key F1
help_shown() { xdotool search --onlyvisible --name 'Help$' >/dev/null 2>&1; }
help_hidden() { ! help_shown; }
eventually help_shown || fail "F1 did not show the help window"
help=$(xdotool search --onlyvisible --name 'Help$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$help")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
  fail "the help window at $X,$Y, ${WIDTH}x$HEIGHT, leaves the screen"
[ "$WIDTH" -eq $((426 * k)) ] || fail "the help window is $WIDTH wide"
# Close: 73 x 41 at 309,296 of the window; clicked at its middle.
click $((X + (309 + 36) * k)) $((Y + (296 + 20) * k))
eventually help_hidden || fail "the help window's Close button did not close it"
running || fail "the program ended"
echo "ok: scale $k on 1280 x 1024: the help window inside the screen, its Close button at its place"
