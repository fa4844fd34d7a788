#!/bin/sh
# backend_e2e.sh PROBE MANAGER REQUESTOR  (run under with-xvfb.sh)
# The X11 backend on a real X server: its window is found by xdotool, keys
# typed into it arrive as virtual key codes, the text it puts on the clipboard
# is read by xclip (small and large texts, UTF-8 and Latin-1), it reads text
# that xclip put there, and after it ends a clipboard manager still serves its
# text. Requestors that vanish or abandon a large text end only their transfer
# and hold no copy of the text each; a clipboard manager that never answers or
# dies does not keep the program from ending.
set -u
probe=$1
manager=$2
requestor=$3
. "$(dirname "$0")/common.sh"
EVENTUALLY_SECONDS=10
need_tools xdotool xclip
work=$(mktemp -d)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

has_line() { grep -q "$1" "$2" 2>/dev/null; }

# A window opened through the backend is on the X server.
"$probe" window PelloxProbeWindow >"$work/window.out" 2>&1 &
p=$!
pids="$pids $p"
eventually xdotool search --name PelloxProbeWindow >/dev/null 2>&1 || fail "no window named PelloxProbeWindow"
kill "$p"
wait "$p" || fail "the window probe did not end cleanly: $(cat "$work/window.out")"
echo "ok: window found"

# Keys pressed in a window arrive as their virtual key codes: a letter, a
# digit, Delete, a function key, Return, Escape, Page Up and the left arrow.
"$probe" keys >"$work/keys.out" 2>&1 &
p=$!
pids="$pids $p"
eventually xdotool search --onlyvisible --name PelloxProbeKeys >/dev/null 2>&1 || fail "no window named PelloxProbeKeys"
# The keyboard follows the pointer here (no window manager).
xdotool mousemove 200 200
sleep 0.1
xdotool key --delay 20 a 7 Delete F5 Return Escape Prior Left
codes_are() { [ "$(tr '\n' ' ' <"$work/keys.out")" = "65 55 46 116 13 27 33 37 " ]; }
eventually codes_are || fail "key codes '$(tr '\n' ' ' <"$work/keys.out")', not '65 55 46 116 13 27 33 37'"
kill "$p"
wait "$p" || fail "the key probe did not end cleanly: $(cat "$work/keys.out")"
echo "ok: key codes"

# Text put on the clipboard is read by other programs, while the probe runs.
"$manager" >"$work/manager.out" 2>&1 &
m=$!
pids="$pids $m"
eventually has_line ready "$work/manager.out" || fail "the clipboard manager did not start"
text="Clip é ✓ one"
"$probe" copy "$text" >"$work/copy.out" 2>&1 &
p=$!
pids="$pids $p"
eventually has_line copied "$work/copy.out" || fail "the copy probe did not start: $(cat "$work/copy.out")"
clipboard_is "$text" || fail "xclip read '$(xclip -o -selection clipboard)' instead of '$text'"
latin=$(xclip -o -selection clipboard -t STRING | od -An -tx1 | tr -d ' \n')
[ "$latin" = "436c697020e9203f206f6e65" ] || fail "STRING gave $latin, not the Latin-1 form"
xclip -o -selection clipboard -t TARGETS | grep -q UTF8_STRING || fail "TARGETS lacks UTF8_STRING"
xclip -o -selection clipboard -t TARGETS | grep -q MULTIPLE || fail "TARGETS lacks MULTIPLE"
echo "ok: clipboard read by xclip"

# Several targets at once (MULTIPLE): each that the owner has is converted
# into its property, each other one is marked refused in the list.
"$requestor" multiple >"$work/multiple.out" 2>&1 || fail "MULTIPLE: $(cat "$work/multiple.out")"
printf 'UTF8_STRING yes\nSTRING yes\nTARGETS yes\nCLIP_REQUESTOR_NO_SUCH_TARGET no\nMULTIPLE no\nTIMESTAMP yes\n%s\n' "$text" >"$work/multiple.want"
head -n 7 "$work/multiple.out" | cmp -s - "$work/multiple.want" || fail "MULTIPLE answered: $(cat "$work/multiple.out")"
stamp=$(sed -n 8p "$work/multiple.out")
[ "${stamp:-0}" -gt 0 ] 2>/dev/null || fail "MULTIPLE gave the TIMESTAMP '$stamp'"
echo "ok: MULTIPLE converts each target it can and marks the others"

# After the program ends, the clipboard manager keeps the text.
kill "$p"
wait "$p" || fail "the copy probe did not end cleanly: $(cat "$work/copy.out")"
clipboard_is "$text" || fail "after the probe ended the clipboard holds '$(xclip -o -selection clipboard)'"
echo "ok: clipboard manager took the text"
kill "$m"
wait "$m" 2>/dev/null

# A large text goes in steps (INCR) and arrives whole.
awk 'BEGIN { for (i = 0; i < 40000; i++) printf "line %d of the large clip\n", i }' >"$work/large.txt"
"$probe" copy "@$work/large.txt" >"$work/large.out" 2>&1 &
p=$!
pids="$pids $p"
eventually has_line copied "$work/large.out" || fail "the large copy probe did not start"
xclip -o -selection clipboard >"$work/large.back" || fail "xclip could not read the large text"
cmp -s "$work/large.txt" "$work/large.back" || fail "the large text arrived changed"
echo "ok: large text in steps"

# A requestor gone before the probe answers (the probe is stopped meanwhile),
# for each way the text is sent.
kill -STOP "$p"
for target in UTF8_STRING STRING TEXT; do "$requestor" vanish "$target"; done
kill -CONT "$p"
# Two hundred transfers taken one step and abandoned: no copy of the text each
# (a copy each would be 200 MB).
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$p/status"; }
before=$(rss)
"$requestor" abandon 200 >"$work/abandon.out" 2>&1 &
r=$!
pids="$pids $r"
eventually has_line "abandoned 200" "$work/abandon.out" || fail "the transfers were not abandoned: $(cat "$work/abandon.out")"
grown=$(($(rss) - before))
[ "$grown" -lt 51200 ] || fail "200 abandoned transfers of a 1 MB text grew the probe by $grown kB"
# Their windows go: the transfers end, and the text is still served whole.
kill "$r"
wait "$r"
kill -0 "$p" 2>/dev/null || fail "requestors that went away or gave up ended the probe"
xclip -o -selection clipboard >"$work/large.back" && cmp -s "$work/large.txt" "$work/large.back" ||
  fail "the large text is not served after abandoned transfers"
# A request for the large text that names the owner's own window as
# requestor (no reader of the owner's made it) is ignored: no transfer
# starts, and none ends later by changing what the window hears. Once an
# abandoned transfer would have ended, the window still hears its property
# changes (without them every later copy waits and TIMESTAMP answers 0),
# and the text is served whole.
mask=$("$requestor" mask owner)
[ $((mask & 0x400000)) -ne 0 ] || fail "the owner's window does not hear its property changes (events $mask)"
"$requestor" as owner UTF8_STRING
sleep 6 # longer than a transfer waits for its next step (5 s)
[ "$("$requestor" mask owner)" = "$mask" ] || fail "the owner's window hears $("$requestor" mask owner), not $mask"
xclip -o -selection clipboard >"$work/large.back" && cmp -s "$work/large.txt" "$work/large.back" ||
  fail "the large text is not served after a request naming the owner's window"
echo "ok: a request naming the owner's window is ignored"
kill "$p"
wait "$p" || fail "the large copy probe did not end cleanly"
echo "ok: vanished and abandoned requestors end only their transfers ($grown kB grown for 200)"

# Text that another program put on the clipboard is read back.
printf "pasted from xclip" | xclip -i -selection clipboard &
pids="$pids $!"
eventually clipboard_is "pasted from xclip" || fail "xclip did not take the clipboard"
pasted=$("$probe" paste) || fail "the paste probe failed"
[ "$pasted" = "pasted from xclip" ] || fail "pasted '$pasted'"
echo "ok: clipboard read from another program"

# A clipboard manager that never answers, or one that ends when asked to save:
# the probe gives the hand-over up and ends cleanly.
for mode in silent dying; do
  "$manager" "$mode" >"$work/manager-$mode.out" 2>&1 &
  m=$!
  pids="$pids $m"
  eventually has_line ready "$work/manager-$mode.out" || fail "the $mode clipboard manager did not start"
  "$probe" copy "not kept" >"$work/copy-$mode.out" 2>&1 &
  p=$!
  pids="$pids $p"
  eventually has_line copied "$work/copy-$mode.out" || fail "the copy probe did not start"
  kill "$p"
  wait "$p" || fail "the copy probe did not end cleanly with a $mode manager: $(cat "$work/copy-$mode.out")"
  kill "$m" 2>/dev/null
  wait "$m" 2>/dev/null
  echo "ok: a $mode clipboard manager does not keep the probe from ending"
done
