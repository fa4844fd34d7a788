#!/bin/sh
# scale_e2e.sh PROBE PELLOX  (run under with-xvfb.sh, a 1024 x 768 screen)
# The scale on a real X server: the X11 backend's frames read back magnified,
# the scale taken from --scale, GDK_SCALE or the desktop's Xft.dpi; then the
# program at scale 2 and 3: its window's place and size, roll-up, the drag
# by the title strip and close at their magnified places.
set -u
probe=$1
program=$2
. "$(dirname "$0")/common.sh"
need_tools xdotool
start_work
keep_server

# GDK_SCALE, Xft.dpi, scale given: the scale taken, and the window read back.
# (The thresholds and the parsing are checked in the unit tests.)
for case in "- 96 - 1" "- 192 - 2" "- 96 3 3" "2 96 - 2"; do
  set -- $case
  if [ "$1" = - ]; then gdk="env -u GDK_SCALE"; else gdk="env GDK_SCALE=$1"; fi
  if [ "$3" = - ]; then given=""; else given=$3; fi
  $gdk "$probe" "$2" $given >"$work/probe" 2>&1
  [ "$(cat "$work/probe")" = "$(printf 'scale %s\nok' "$4")" ] ||
    fail "GDK_SCALE $1, Xft.dpi $2, scale $3: $(cat "$work/probe")"
done
echo "ok: the scale taken from the desktop or given, frames shown magnified"

cp "$program" "$work/pellox"
geometry() {
  window=$(xdotool search --onlyvisible --name '^Pellox$' | head -n 1)
  [ -n "$window" ] && eval "$(xdotool getwindowgeometry --shell "$window")"
}
is_height() { geometry && [ "$HEIGHT" -eq "$1" ]; }
visible() { xdotool search --onlyvisible --name '^Pellox$' >/dev/null 2>&1; }
for case in "2 --scale 2" "3 PELLOX_SCALE=3"; do
  set -- $case
  k=$1
  if [ "$2" = --scale ]; then
    env -u PELLOX_SCALE "$work/pellox" --scale "$3" >"$work/out" 2>&1 &
  else
    env "$2" "$work/pellox" >"$work/out" 2>&1 &
  fi
  pid=$!
  eventually visible || fail "scale $k: the main window did not appear: $(cat "$work/out")"
  eventually geometry || fail "scale $k: no geometry"
  # Centred on the screen in the forms' pixels (1024 / k x 768 / k).
  [ "$WIDTH" -eq $((274 * k)) ] && [ "$HEIGHT" -eq $((235 * k)) ] || fail "scale $k: the window is ${WIDTH}x$HEIGHT"
  [ "$X" -eq $(((1024 / k - 274) / 2 * k)) ] && [ "$Y" -eq $(((768 / k - 235) / 2 * k)) ] ||
    fail "scale $k: the window is at $X,$Y"
  MX=$X
  MY=$Y
  # Roll up and down with the title strip's button (at 220,1, 17 x 17).
  click $((MX + (220 + 8) * k)) $((MY + (1 + 8) * k))
  eventually is_height $((19 * k)) || fail "scale $k: rolled up to $HEIGHT"
  click $((MX + (220 + 8) * k + k - 1)) $((MY + (1 + 8) * k + k - 1))
  eventually is_height $((235 * k)) || fail "scale $k: rolled down to $HEIGHT"
  # Dragged by its title strip: the window follows the pointer from the first
  # move with the button held, which starts the drag.
  xdotool mousemove $((MX + 100 * k)) $((MY + 10 * k))
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  xdotool mousemove $((MX + 100 * k + 6 * k)) $((MY + 10 * k + 3 * k))
  sleep 0.1
  xdotool mousemove $((MX + 100 * k + 12 * k)) $((MY + 10 * k + 6 * k))
  sleep 0.1
  xdotool mouseup 1
  is_at() { geometry && [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ]; }
  # The whole way from where the button went down: the first move, which
  # starts the drag, moves the window too.
  eventually is_at $((MX + 12 * k)) $((MY + 6 * k)) || fail "scale $k: dragged to $X,$Y from $MX,$MY"
  MX=$X
  MY=$Y
  # Close (at 256,1).
  click $((MX + (256 + 8) * k)) $((MY + (1 + 8) * k))
  eventually gone || fail "scale $k: the close button did not end the program"
  wait "$pid" || fail "scale $k: the program ended with status $?: $(cat "$work/out")"
  pid=""
  echo "ok: scale $k: window magnified and centred, roll-up, drag and close at their magnified places"
done
