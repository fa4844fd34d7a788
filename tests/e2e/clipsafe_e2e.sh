#!/bin/sh
# clipsafe_e2e.sh PELLOX WATCH  (run under with-xvfb.sh)
# The clip file's safety on the real program and a real X server:
# - killed with kill -9 after a clip was added, the next start asks whether
#   to restore the clips of that session, and Yes brings the clip back;
# - a second start on the same clip file asks the desktop to activate the
#   first one's window (WATCH reports the request as a window manager gets
#   it), ends with status 0 and leaves the clip file alone.
set -u
program=$1
watch=$2
. "$(dirname "$0")/common.sh"
need_tools xdotool od stat
start_work
keep_server
# The program's own files in the test's directory, not in the user's.
XDG_STATE_HOME="$work/state"
XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME XDG_DATA_HOME
unset PELLOX_CLIPS
cp "$program" "$work/pellox"
clips="$work/Varnoth.Man"
# A clip file lies there from the start: a portable copy keeps its clips
# beside the program.
: >"$clips"

# The visible window titled Pellox that is WIDTH pixels wide (the main
# window is 274; a message box has the same title).
pellox_window() {
  for w in $(xdotool search --onlyvisible --name '^Pellox$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$1" = main ] && [ "$WIDTH" -eq 274 ]; then echo "$w"; return 0; fi
    if [ "$1" = box ] && [ "$WIDTH" -ne 274 ]; then echo "$w"; return 0; fi
  done
  return 1
}
shown() { pellox_window "$1" >/dev/null; }
start() {
  "$work/pellox" >"$work/out" 2>&1 &
  pid=$!
}
# Finds the main window and its top-left corner (MX, MY).
main_window() {
  eventually shown main || fail "the main window did not appear"
  main_corner "$(pellox_window main)"
}
close_program() {
  click $((MX + 256 + 8)) $((MY + 1 + 8))
  eventually gone || fail "the program did not end"
  wait "$pid"
  status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
session_holds() { grep -q "$1" "$work"/state/pellox/session-*.Man 2>/dev/null; }

# --help names the clip file in use: beside the program, or the one named.
"$work/pellox" --help | grep -qx "Clip file in use: $clips" || fail "--help: $("$work/pellox" --help | tail -n 1)"
PELLOX_CLIPS="$work/other.txt" "$work/pellox" --help | grep -qx "Clip file in use: $work/other.txt" ||
  fail "--help with PELLOX_CLIPS"
echo "ok: --help names the clip file in use"

# kill -9 after a clip was added: the session snapshot holds it.
printf 'first\r\n' >"$clips"
start
main_window
add_clip "before the crash"
eventually session_holds "before the crash" || fail "no session snapshot holds the new clip"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
[ "$(hex "$clips")" = "66697273740d0a" ] || fail "the clip file changed: $(hex "$clips")"
# The next start asks first; Enter answers Yes.
start
eventually shown box || fail "no question at the start after kill -9"
box=$(pellox_window box)
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + 20)) $((Y + 20))
sleep 0.2
xdotool key Return
main_window
close_program
[ "$(hex "$clips")" = "66697273740d0a6265666f7265207468652063726173680d0a" ] ||
  fail "after Yes the clip file holds $(hex "$clips")"
ls "$work"/state/pellox/session-*.Man >/dev/null 2>&1 && fail "the session file stayed after a clean end"
echo "ok: after kill -9 the next start offered the clip, and Yes kept it"

# A second start on the same clip file.
start
main_window
first=$pid
before="$(hex "$clips") $(stat -c '%i %Y' "$clips")"
"$watch" >"$work/active" 2>&1 &
watcher=$!
helpers="$helpers $watcher"
eventually grep -q ready "$work/active" || fail "the watcher did not start"
"$work/pellox" >"$work/out2" 2>&1 &
second=$!
n=0
while kill -0 "$second" 2>/dev/null; do
  n=$((n + 1))
  [ "$n" -ge 200 ] && fail "the second start did not end"
  sleep 0.05
done
wait "$second"
status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status: $(cat "$work/out2")"
eventually grep -qx "$window" "$work/active" || fail "no activation of the first window $window: $(cat "$work/active")"
kill -0 "$first" 2>/dev/null || fail "the first program ended"
[ "$before" = "$(hex "$clips") $(stat -c '%i %Y' "$clips")" ] || fail "the second start touched the clip file"
close_program
[ "$(hex "$clips")" = "66697273740d0a6265666f7265207468652063726173680d0a" ] ||
  fail "the first program's clips: $(hex "$clips")"
echo "ok: a second start activated the first window and left the clip file alone"
