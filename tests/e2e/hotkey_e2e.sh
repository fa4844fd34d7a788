#!/bin/sh
# hotkey_e2e.sh PELLOX KEY_RECORDER  (run under with-xvfb.sh)
# The hotkey and the paste back as a user sets them up, in the configuration
# file: with another client focused, the hotkey brings Pellox up with the
# keyboard; Enter copies the focused clip and pastes it into that client with
# the keys asked for (Shift+Insert here), which the client sees. A bad line
# of the configuration file is named with its number, and the program starts.
# A key another client holds is named once, and the program runs without it.
set -u
program=$1
recorder=$2
. "$(dirname "$0")/common.sh"
need_tools xdotool xclip
start_work
keep_server

XDG_STATE_HOME="$work/state"
XDG_DATA_HOME="$work/data"
XDG_CONFIG_HOME="$work/config"
export XDG_STATE_HOME XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$XDG_CONFIG_HOME/pellox"
cp "$program" "$work/pellox"
printf 'alpha\r\nbeta\r\n' >"$work/Varnoth.Man"

# The other program: a window with the keyboard that writes what it gets.
start_recorder() {
  "$recorder" "$@" >"$work/keys" 2>&1 &
  helpers="$helpers $!"
  recorder_pid=$!
  eventually grep -q '^ready$' "$work/keys" || fail "the key recorder did not start"
}
start_pellox() {
  "$work/pellox" >"$work/out" 2>&1 &
  pid=$!
  eventually visible Pellox || fail "the main window did not appear"
  main=$(xdotool search --onlyvisible --name '^Pellox$' | head -n 1)
}
focused_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# The keys the other program got, less the modifier keys themselves.
typed() { grep -v -e '^ready$' -e '^Super_' -e '^Shift_' -e '^Control_' -e '^Alt_' "$work/keys" | tr '\n' ' '; }

cat >"$XDG_CONFIG_HOME/pellox/pellox.conf" <<'CONF'
# the hotkey and the paste back
hotkey = Super+V
paste = true
colour = blue
paste-keys = Shift+Insert
CONF
start_pellox
grep -q "pellox.conf:4: unknown setting 'colour'; line skipped" "$work/out" ||
  fail "the bad line was not named: $(cat "$work/out")"
start_recorder
recorder_window=$(xdotool search --name '^key recorder$' | head -n 1)
eventually focused_is "$recorder_window" || fail "the key recorder does not have the keyboard"

# The hotkey from the other program brings Pellox up with the keyboard.
xdotool key super+v
eventually focused_is "$main" || fail "the hotkey did not give Pellox the keyboard"
# The second clip, copied and pasted back into the other program.
xdotool key Down Return
eventually clipboard_is beta || fail "Enter did not copy the clip: '$(xclip -o -selection clipboard)'"
eventually focused_is "$recorder_window" || fail "the keyboard did not go back to the other program"
# Only the paste: neither the hotkey's key nor the Enter reached it.
eventually grep -q '^Insert 1$' "$work/keys" || fail "the other program did not get Shift+Insert: $(cat "$work/keys")"
[ "$(typed)" = "Insert 1 " ] || fail "the other program got other keys: $(typed)"
echo "ok: the hotkey brings Pellox up; Enter pastes into the program the user was in"

# Without the hotkey, Enter copies only.
xdotool windowfocus --sync "$main"
xdotool key Up Return
eventually clipboard_is alpha || fail "Enter did not copy the first clip"
sleep 0.5
[ "$(typed)" = "Insert 1 " ] || fail "Enter pasted without the hotkey: $(typed)"
xdotool windowfocus --sync "$recorder_window"
xdotool key super+v
eventually focused_is "$main" || fail "the hotkey did not work a second time"
kill "$pid"
ended 0
kill "$recorder_pid" 2>/dev/null
echo "ok: Enter pastes only after the hotkey"

# A key another program holds: said once, and the program starts.
start_recorder --hold v
grep -q '^held$' "$work/keys" || fail "the key recorder could not hold Super+V"
start_pellox
eventually grep -q "the hotkey Super+V cannot be used: another program holds Super+V; going on without it" "$work/out" ||
  fail "no word of the key held by another program: $(cat "$work/out")"
[ "$(grep -c 'hotkey' "$work/out")" = 1 ] || fail "the message came more than once: $(cat "$work/out")"
kill "$pid"
ended 0
echo "ok: a key held by another program is named and the program goes on"

# Without XTEST's client library (an unreadable one first on the library
# path): the hotkey still brings Pellox up and Enter copies the clip; no key
# is sent, and the program goes on.
kill "$recorder_pid" 2>/dev/null
mkdir -p "$work/broken"
: >"$work/broken/libXtst.so.6"
# (Only the program's: the test's tools need the library themselves.)
LD_LIBRARY_PATH="$work/broken" "$work/pellox" >"$work/out" 2>&1 &
pid=$!
eventually visible Pellox || fail "the main window did not appear without XTEST: $(cat "$work/out")"
main=$(xdotool search --onlyvisible --name '^Pellox$' | head -n 1)
start_recorder
recorder_window=$(xdotool search --name '^key recorder$' | head -n 1)
eventually focused_is "$recorder_window" || fail "the key recorder does not have the keyboard"
xdotool key super+v
eventually focused_is "$main" || fail "the hotkey did not give Pellox the keyboard without XTEST"
xdotool key Down Return
eventually clipboard_is beta || fail "Enter did not copy the clip without XTEST: '$(xclip -o -selection clipboard)'"
sleep 0.5
[ "$(typed)" = "" ] || fail "keys were sent without XTEST: $(typed)"
kill -0 "$pid" 2>/dev/null || fail "the program ended without XTEST: $(cat "$work/out")"
kill "$pid"
ended 0
echo "ok: without XTEST's library Enter copies, sends no key, and the program goes on"
