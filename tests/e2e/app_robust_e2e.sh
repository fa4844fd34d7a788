#!/bin/sh
# app_robust_e2e.sh PELLOX REQUESTOR  (run under with-xvfb.sh)
# Nothing outside ends the real program but a request to end it:
# - programs that ask for the clipboard and are gone before the program
#   answers (a requestor that closes its connection at once, an xclip that
#   timeout kills while the program is stopped) end only their request;
# - a request that names a window of the program's own as requestor is
#   ignored: nothing is written to the window;
# - a termination signal while the start-up message box is shown ends the
#   program;
# - the X server going away, or cutting the program's connection, ends the
#   program at once (within two seconds), with a message on stderr, a
#   non-zero status, and the clips saved.
set -u
program=$1
requestor=$2
. "$(dirname "$0")/common.sh"
need_tools xdotool xclip od timeout Xvfb
work=$(mktemp -d)
pid=""
server=""
cleanup() {
  [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The program's own files (lock, session) in a place of the test's own.
XDG_STATE_HOME="$work/state"
export XDG_STATE_HOME

# The clip file lives beside the program: a copy of its own.
cp "$program" "$work/pellox"
clips="$work/Varnoth.Man"
# A clip file lies there from the start: a portable copy keeps its clips
# beside the program.
: >"$clips"

start() {
  "$work/pellox" >"$work/out" 2>&1 &
  pid=$!
}
# Starts the program, waits for its main window and finds its corner (MX, MY).
start_main() {
  start
  eventually visible Pellox || fail "the main window did not appear"
  main_corner
}
# ended_without_display WHAT HEX: the program, which has ended, did so with a
# non-zero status after WHAT, said so on stderr, and saved the clips (HEX).
ended_without_display() {
  wait "$pid"
  status=$?
  pid=""
  [ "$status" -ne 0 ] || fail "the program ended with status 0 after $1"
  grep -q "lost the connection to the X display" "$work/out" || fail "no word of the lost display on stderr: $(cat "$work/out")"
  [ "$(hex "$clips")" = "$2" ] || fail "clip file holds $(hex "$clips")"
}

# Requestors that are gone before the program answers them. The program is
# stopped meanwhile, so that it answers only once they are gone.
printf 'first clip\r\n' >"$clips"
start_main
xdotool mousemove $((MX + 52)) $((MY + 63))
sleep 0.1
xdotool click --repeat 2 --delay 100 1
eventually clipboard_is "first clip" || fail "double-click did not copy the clip"
kill -STOP "$pid"
for target in TARGETS UTF8_STRING STRING TEXT TIMESTAMP; do
  "$requestor" vanish "$target" || fail "the requestor failed for $target"
done
timeout 1 xclip -o -selection clipboard >/dev/null 2>&1
kill -CONT "$pid"
sleep 0.5
running || fail "a requestor that went away ended the program"
clipboard_is "first clip" || fail "the clipboard holds '$(xclip -o -selection clipboard)' after requestors went away"
grep -q . "$work/out" && fail "the program wrote to stderr: $(cat "$work/out")"
echo "ok: requestors that went away end only their request"

# Requests naming the program's own windows (the clipboard owner's, the main
# window) as requestor: no reader of the program's made them, and nothing is
# written to those windows; the clipboard serves on.
owner=$("$requestor" owner)
main=$(xdotool search --onlyvisible --name '^Pellox$' | head -n 1)
for window in "$owner" "$main"; do
  for target in UTF8_STRING TARGETS MULTIPLE; do "$requestor" as "$window" "$target"; done
done
# Answered in order: once xclip has the text, the requests before it were seen.
clipboard_is "first clip" || fail "the clipboard holds '$(xclip -o -selection clipboard)' after requests naming its windows"
running || fail "requests naming the program's windows ended the program"
for window in "$owner" "$main"; do
  xprop -id "$window" CLIP_REQUESTOR_DATA | grep -q "not found" ||
    fail "a request naming the program's window $window wrote to it: $(xprop -id "$window" CLIP_REQUESTOR_DATA)"
done
echo "ok: requests naming the program's own windows are ignored"
kill "$pid"
ended 0

# A termination signal while the start-up message box is shown. A link that
# leads to itself cannot be opened, even by root: "Cannot open file".
rm -f "$clips"
ln -s Varnoth.Man "$clips"
start
# The message box is the program's first window, titled as the program.
eventually visible Pellox || fail "the start-up message box did not appear"
sleep 0.3
kill -TERM "$pid"
ended 0
echo "ok: SIGTERM while the start-up message box is shown ends the program"

# The X server cuts the program's connection on another client's order (a
# session or window manager killing it); the server stays. The looping link
# was left alone (it is no file the program may replace).
rm -f "$clips"
printf 'kept\r\n' >"$clips"
start_main
xdotool windowkill "$(xdotool search --onlyvisible --name '^Pellox$' | head -n 1)"
eventually gone || fail "the program still runs after its connection was cut"
ended_without_display "its connection was cut" 6b6570740d0a
echo "ok: a cut connection ends the program with the clips saved"

# The X server goes away: a server of this test's own.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
eventually test -s "$work/display" || fail "the second X server did not start"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
printf 'kept\r\n' >"$clips"
start_main
# A clip added since the start, through the add-item window.
add_clip "added"
kill "$server"
wait "$server" 2>/dev/null
server=""
# Two seconds at most.
n=0
while running && [ "$n" -lt 40 ]; do
  sleep 0.05
  n=$((n + 1))
done
running && fail "the program still runs two seconds after the X server went away"
ended_without_display "losing the X server" 6b6570740d0a61646465640d0a
echo "ok: the X server going away ends the program with the clips saved"
