#!/bin/sh
# app_e2e.sh PELLOX  (run under with-xvfb.sh)
# The real program on a real X server, driven with xdotool as a user would:
# a clip added through the add-item window, copied by a double-click and read
# back with xclip; the program closed with its close button; the clip file
# checked byte for byte. Then each termination signal closes it the same way,
# so that the clips are written.
set -u
program=$1
. "$(dirname "$0")/common.sh"
need_tools xdotool xclip od
start_work
keep_server

# The program's own files (lock, session) in the test's directory.
XDG_STATE_HOME="$work/state"
export XDG_STATE_HOME
# The clip file lives beside the program: a copy of its own.
cp "$program" "$work/pellox"
clips="$work/Varnoth.Man"
# A clip file lies there from the start: a portable copy keeps its clips
# beside the program.
: >"$clips"

# Starts the program (with the options given) and finds its main window's
# top-left corner (MX, MY).
start() {
  "$work/pellox" "$@" >"$work/out" 2>&1 &
  pid=$!
  if ! eventually visible Pellox; then
    kill -0 "$pid" 2>/dev/null && state="running" || state="not running"
    fail "the main window did not appear (the program is $state; windows: $(xdotool search --name '' getwindowname %@ 2>/dev/null | tr '\n' ' '))"
  fi
  main_corner
}

# Add, choose by double-click, close with the close button.
start
[ "$MX" -eq $(((1024 - 274) / 2)) ] && [ "$MY" -eq $(((768 - 235) / 2)) ] ||
  fail "the main window is at $MX,$MY, not centred"
add_clip "Hello, clip 1"
printf 'something else' | xclip -i -selection clipboard
eventually clipboard_is "something else" || fail "xclip did not take the clipboard"
click $((MX + 32 + 20)) $((MY + 56 + 7)) 2
eventually clipboard_is "Hello, clip 1" || fail "the clipboard holds '$(xclip -o -selection clipboard)'"
echo "ok: clip added and copied by a double-click"
click $((MX + 256 + 8)) $((MY + 1 + 8))
ended 0
[ "$(hex "$clips")" = "48656c6c6f2c20636c697020310d0a" ] || fail "clip file holds $(hex "$clips")"
echo "ok: close button wrote the clip file"

# SIGTERM after another clip was added.
start
add_clip "second"
kill -TERM "$pid"
ended 0
[ "$(hex "$clips")" = "48656c6c6f2c20636c697020310d0a7365636f6e640d0a" ] || fail "after SIGTERM: $(hex "$clips")"
echo "ok: SIGTERM wrote the clip file"

# SIGHUP and SIGINT take the same path as SIGTERM; tests/app checks that each
# of the three is taken.

# The user's language orders the sorted list: Swedish puts Ä and Ö after Z.
# With PELLOX_FIRST_FRAME set the program tells when its first frame is on
# the screen.
mkdir -p "$work/locales"
localedef -i sv_SE -f UTF-8 "$work/locales/sv_SE.UTF-8" >"$work/localedef.log" 2>&1 ||
  fail "localedef could not make sv_SE.UTF-8: $(cat "$work/localedef.log")"
printf 'Zebra\r\n\303\266de\r\napfel\r\n\303\204rger\r\n' >"$clips"
LANG=sv_SE.UTF-8 LOCPATH="$work/locales" PELLOX_FIRST_FRAME=1
export LANG LOCPATH PELLOX_FIRST_FRAME
start
unset LANG LOCPATH PELLOX_FIRST_FRAME
first_frame() { grep -q '^pellox: first frame at [0-9][0-9]*$' "$work/out"; }
eventually first_frame || fail "no report of the first frame"
# Its start loads no text library for these Latin clips, and makes one
# connection to the X server: the clipboard's is made at the first copy.
for lib in libharfbuzz libfribidi libicuuc; do
  grep -q "$lib" "/proc/$pid/maps" && fail "$lib is loaded for Latin text"
done
if command -v ss >/dev/null 2>&1; then
  # The server's ends of its connections, and the peers of the program's.
  ss -xn | awk '$5 ~ /X11-unix/ { print $6 }' >"$work/server-ends"
  connections=$(ss -xpn | grep "pid=$pid," | awk '{ print $8 }' | grep -cxFf "$work/server-ends")
  [ "$connections" -eq 1 ] || fail "$connections connections to the X server at the first frame"
fi
click $((MX + 1 + 8)) $((MY + 113 + 8))
click $((MX + 256 + 8)) $((MY + 1 + 8))
ended 0
printf 'apfel\r\nZebra\r\n\303\204rger\r\n\303\266de\r\n' >"$work/expected"
cmp -s "$clips" "$work/expected" || fail "sorted in Swedish: $(hex "$clips")"
echo "ok: Sort follows the user's language; the first frame is reported"

# A clip of 12 MB on one line is copied whole by a double-click.
printf 'short\r\n' >"$clips"
head -c 12582912 /dev/zero | tr '\0' 'x' | fold -w 64 | tr -d '\n' >>"$clips"
printf '\r\n' >>"$clips"
start
click $((MX + 32 + 20)) $((MY + 56 + 14 + 7)) 2
copied() { [ "$(xclip -o -selection clipboard 2>/dev/null | wc -c)" -eq 12582912 ]; }
eventually copied || fail "the clipboard holds $(xclip -o -selection clipboard 2>/dev/null | wc -c) bytes"
click $((MX + 256 + 8)) $((MY + 1 + 8))
ended 0
echo "ok: a 12 MB clip copied whole"

# With --sync an added clip is in the clip file within about a second, while
# the program runs; a line another program adds is shown at once (the
# program wakes for the clip file's change) and copied by a double-click.
printf 'one\r\n' >"$clips"
start --sync
add_clip "two"
saved() { [ "$(hex "$clips")" = "6f6e650d0a74776f0d0a" ]; }
EVENTUALLY_SECONDS=3 eventually saved || fail "with --sync the clip file holds $(hex "$clips")"
printf 'one\r\ntwo\r\nthree\r\n' >"$work/incoming"
mv "$work/incoming" "$clips"
sleep 1
printf 'something else' | xclip -i -selection clipboard
eventually clipboard_is "something else" || fail "xclip did not take the clipboard"
click $((MX + 32 + 20)) $((MY + 56 + 28 + 7)) 2
eventually clipboard_is "three" || fail "the line added from outside: the clipboard holds '$(xclip -o -selection clipboard)'"
click $((MX + 256 + 8)) $((MY + 1 + 8))
ended 0
[ "$(hex "$clips")" = "6f6e650d0a74776f0d0a74687265650d0a" ] || fail "after --sync: $(hex "$clips")"
echo "ok: --sync saves at once; a change from outside is shown"
