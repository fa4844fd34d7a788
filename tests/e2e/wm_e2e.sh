#!/bin/sh
# wm_e2e.sh PELLOX WM [xloss]  (run under with-xvfb.sh; WM is openbox, fluxbox or metacity)
# The real program under a real window manager, driven with xdotool as a user
# would, and checked by what the window manager itself reports: the stacking
# order (_NET_CLIENT_LIST_STACKING, bottom to top), the active window
# (_NET_ACTIVE_WINDOW) and the keyboard focus. A message box is above the main
# window and has the focus, also after a click on the main window; the about
# window shown a second time is above the main window; the add-item window is
# not covered; a typed letter and Enter copy the right clip.
# With xloss: a clip is added, then the X server is killed; the program must
# end within two seconds with the clips saved.
# With PELLOX_SHOTS set to a directory, screenshots of the screen are left
# there for a person to look at.
set -u
program=$1
wm=$2
. "$(dirname "$0")/common.sh"
EVENTUALLY_SECONDS=10
need_tools "$wm" xdotool xclip xprop xwininfo od
work=$(mktemp -d)
pid=""
keeper=""
manager=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$manager" ] && stop "$manager"
  [ -n "$keeper" ] && kill "$keeper" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Window managers keep their settings in the home directory: one of its own.
HOME="$work/home"
export HOME
mkdir -p "$HOME"
xdotool sleep 3600 &
keeper=$!
cp "$program" "$work/pellox"
clips="$work/Varnoth.Man"
# A clip file lies there from the start: a portable copy keeps its clips
# beside the program.
: >"$clips"

fail() {
  echo "FAIL ($wm): $*"
  echo "stacking: $(stacking | tr '\n' ' ') active: $(active) focus: $(xdotool getwindowfocus 2>/dev/null)"
  [ -f "$work/out" ] && cat "$work/out"
  exit 1
}
# The windows the window manager manages, bottom to top, in decimal.
stacking() {
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr ',' ' '); do
    printf '%d\n' "$w"
  done
}
active() { printf '%d' "$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')" 2>/dev/null; }
# is_above A B: A is stacked above B.
is_above() {
  stacking >"$work/stack"
  a=$(grep -n "^$1\$" "$work/stack" | cut -d: -f1)
  b=$(grep -n "^$2\$" "$work/stack" | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}
on_top() { [ "$(stacking | tail -n 1)" = "$1" ]; }
has_focus() { [ "$(active)" = "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# front W: W is above the main window, on top of all, and has the keyboard.
front() { is_above "$1" "$main" && on_top "$1" && has_focus "$1"; }
visible_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
# The message box: a shown window titled as the program, other than the main one.
box() { visible_named Pellox | grep -v "^$main\$" | head -n 1; }
# geometry W: X, Y, WIDTH and HEIGHT of W's client area on the screen, and
# FL, FT: the width of the frame the window manager put at its left and top.
geometry() {
  xwininfo -id "$1" >"$work/info"
  X=$(sed -n 's/.*Absolute upper-left X: *//p' "$work/info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' "$work/info")
  WIDTH=$(sed -n 's/^ *Width: *//p' "$work/info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' "$work/info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  FL=0
  FT=0
  if [ -n "$extents" ]; then
    FL=${extents%%,*}
    FT=$(echo "$extents" | cut -d, -f3)
  fi
}
shot() {
  [ -n "${PELLOX_SHOTS:-}" ] && command -v import >/dev/null 2>&1 && import -window root "$PELLOX_SHOTS/$wm-$1.png"
  return 0
}

# The window manager, on a screen of its own.
case "$wm" in
  fluxbox)
    # No wallpaper tool and its complaint about it.
    mkdir -p "$HOME/.fluxbox"
    printf 'background: none\n' >"$HOME/.fluxbox/overlay"
    printf 'session.styleOverlay: %s\n' "$HOME/.fluxbox/overlay" >"$HOME/.fluxbox/init"
    fluxbox -rc "$HOME/.fluxbox/init" >"$work/wm.log" 2>&1 &
    ;;
  *) "$wm" >"$work/wm.log" 2>&1 & ;;
esac
manager=$!
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
eventually managing || { cat "$work/wm.log"; fail "the window manager did not start"; }

printf 'apple\r\nBanana\r\ncherry\r\nblueberry\r\n' >"$clips"
"$work/pellox" >"$work/out" 2>&1 &
pid=$!
eventually visible_named Pellox >/dev/null || fail "the main window did not appear"
main=$(visible_named Pellox | head -n 1)
geometry "$main"
MX=$X
MY=$Y
eventually has_focus "$main" || fail "the main window did not get the focus at start"

if [ "${3:-}" = xloss ]; then
  click $((MX + 9)) $((MY + 153))
  eventually visible_named 'Pellox .* Add a clip' >/dev/null || fail "the add-item window did not open"
  xdotool type --delay 20 "kiwi"
  xdotool key Return
  eventually eval '[ -z "$(visible_named "Pellox .* Add a clip")" ]' || fail "Enter did not close the add-item window"
  kill -9 "$XVFB_PID"
  # The tools cannot reach the server any more: no failure report through them.
  n=0
  while kill -0 "$pid" 2>/dev/null; do
    n=$((n + 1))
    if [ "$n" -gt 20 ]; then
      echo "FAIL ($wm): the program still runs 2 s after the X server went away"
      exit 1
    fi
    sleep 0.1
  done
  pid=""
  [ "$(hex "$clips")" = "$(printf 'apple\r\nBanana\r\ncherry\r\nblueberry\r\nkiwi\r\n' | od -An -tx1 | tr -d ' \n')" ] || {
    echo "FAIL ($wm): after the X server went away the clip file holds $(hex "$clips")"
    exit 1
  }
  echo "ok ($wm): the program ended within 2 s of losing the X server, the clips saved"
  exit 0
fi

# About, twice: above the main window and with the focus each time.
for time in first second; do
  click $((MX + 9)) $((MY + 9))
  eventually visible_named 'Pellox .* About' >/dev/null || fail "the about window did not open the $time time"
  about=$(visible_named 'Pellox .* About')
  eventually front "$about" || fail "the about window shown the $time time is not in front"
  shot "about-$time"
  xdotool key Escape
  eventually eval '[ -z "$(visible_named "Pellox .* About")" ]' || fail "Escape did not close the about window"
done
echo "ok ($wm): the about window is in front at every show; Escape closes it"

# The add-item window: not covered, with the focus; Enter adds the typed text.
click $((MX + 9)) $((MY + 153))
eventually visible_named 'Pellox .* Add a clip' >/dev/null || fail "the add-item window did not open"
add=$(visible_named 'Pellox .* Add a clip')
eventually front "$add" || fail "the add-item window is not in front"
shot add
xdotool type --delay 20 "kiwi"
xdotool key Return
eventually eval '[ -z "$(visible_named "Pellox .* Add a clip")" ]' || fail "Enter did not close the add-item window"
echo "ok ($wm): the add-item window is in front; Enter adds"

# A message box (Restore without a clip file): in front, centred on the main
# window and inside the work area; a click on the main window brings it back.
mv "$clips" "$work/kept"
click $((MX + 9)) $((MY + 217))
eventually box >/dev/null || fail "the message box did not open"
message=$(box)
eventually front "$message" || fail "the message box $message is not in front"
shot message
geometry "$message"
# The program places the window's frame: its top-left corner lies a frame's
# width before the client area.
X=$((X - FL))
Y=$((Y - FT))
area=$(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | cut -d, -f1-4 | tr -d ' ')
AL=${area%%,*}; rest=${area#*,}; AT=${rest%%,*}; rest=${rest#*,}; AW=${rest%%,*}; AH=${rest#*,}
[ "$X" -ge "$AL" ] && [ "$Y" -ge "$AT" ] && [ $((X + WIDTH)) -le $((AL + AW)) ] && [ $((Y + HEIGHT)) -le $((AT + AH)) ] ||
  fail "the message box at $X,$Y ${WIDTH}x$HEIGHT is not inside the work area $area"
dx=$((X - MX - (274 - WIDTH) / 2))
dy=$((Y - MY - (235 - HEIGHT) / 2))
[ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] || fail "the message box is off the main window's centre by $dx,$dy"
click $((MX + 250)) $((MY + 225))
sleep 0.3
eventually front "$message" || fail "a click on the main window left the message box behind"
xdotool key Return
eventually eval '[ -z "$(box)" ]' || fail "Enter did not answer the message box"
echo "ok ($wm): the message box is in front, centred, and comes back after a click on the main window"

# The keyboard: a letter moves to the next clip that starts with it, Enter
# copies it.
mv "$work/kept" "$clips"
eventually has_focus "$main" || click $((MX + 200)) $((MY + 40))
eventually has_focus "$main" || fail "the main window did not get the focus back"
printf 'something else' | xclip -i -selection clipboard
eventually clipboard_is "something else" || fail "xclip did not take the clipboard"
xdotool type b
xdotool key Return
eventually clipboard_is "Banana" || fail "b and Enter copied '$(xclip -o -selection clipboard)'"
xdotool type b
xdotool key Return
eventually clipboard_is "blueberry" || fail "b again and Enter copied '$(xclip -o -selection clipboard)'"
echo "ok ($wm): a typed letter and Enter copy the clip"
shot main

click $((MX + 256 + 8)) $((MY + 1 + 8))
eventually gone || fail "the program did not end"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ "$(hex "$clips")" = "$(printf 'apple\r\nBanana\r\ncherry\r\nblueberry\r\nkiwi\r\n' | od -An -tx1 | tr -d ' \n')" ] ||
  fail "the clip file holds $(hex "$clips")"
echo "ok ($wm): the clips were written"
