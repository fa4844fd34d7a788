# Shared by the end-to-end scripts (sourced, not run): the checks they make
# of the X server and of the program they started. A script sets `work` (its
# temporary directory) and `pid` (the program it started) before using the
# functions that name them.

# need_tools TOOL...: skips the test (status 77) unless every TOOL is here.
need_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is not installed: end-to-end test skipped"
      exit 77
    fi
  done
}

# start_work: a temporary directory `work`, removed at exit, when the program
# the script started (`pid`) and its helper processes (`helpers`) are ended;
# the configuration and data directories in it.
start_work() {
  work=$(mktemp -d)
  pid=""
  helpers=""
  trap end_work EXIT
  # The user's own settings and clips stay out of the test, and the test's
  # out of the user's.
  XDG_CONFIG_HOME="$work/config"
  XDG_DATA_HOME="$work/data"
  export XDG_CONFIG_HOME XDG_DATA_HOME
}
end_work() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  for p in $helpers; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
# keep_server: the X server starts afresh when its last client leaves, and
# refuses connections meanwhile: one client stays connected between the runs.
keep_server() {
  xdotool sleep 3600 &
  helpers="$helpers $!"
}

# Xlib's own allocations at exit are not ours.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export ASAN_OPTIONS

# fail MESSAGE: the test fails, with what the program wrote.
fail() {
  echo "FAIL: $*"
  [ -n "${work:-}" ] && [ -f "$work/out" ] && cat "$work/out"
  exit 1
}
# eventually COMMAND...: retries COMMAND every 0.05 s until it succeeds, up to
# 20 times EVENTUALLY_SECONDS (20 unless the script sets it): that many
# seconds for a quick COMMAND, longer on a loaded machine or for a slow one.
eventually() {
  n=0
  until "$@"; do
    n=$((n + 1))
    [ "$n" -ge $((${EVENTUALLY_SECONDS:-20} * 20)) ] && return 1
    sleep 0.05
  done
}
hex() { od -An -tx1 "$1" | tr -d ' \n'; }
# stop PID...: asks each process to end (SIGTERM), waits up to 5 s for all,
# then ends those still there (SIGKILL): a window manager or compositor that
# hangs on its way out cannot hold the test.
stop() {
  for p in "$@"; do kill "$p" 2>/dev/null; done
  n=0
  for p in "$@"; do
    while kill -0 "$p" 2>/dev/null && [ "$n" -lt 100 ]; do
      n=$((n + 1))
      sleep 0.05
    done
    kill -9 "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
}
# visible NAME: a window titled NAME is shown.
visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
hidden() { ! visible "$1"; }
running() { kill -0 "$pid" 2>/dev/null; }
gone() { ! running; }
# click X Y [COUNT]: COUNT left clicks (one by default) at a pixel of the
# screen, the pointer moved there first.
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.1
  xdotool click --repeat "${3:-1}" --delay 100 1
}
# ended STATUS: the program ends by itself, with STATUS.
ended() {
  eventually gone || fail "the program did not end"
  wait "$pid"
  status=$?
  pid=""
  [ "$status" -eq "$1" ] || fail "the program ended with status $status, not $1"
}

# main_corner [WINDOW]: the main window's top-left corner in MX, MY (the
# first visible window titled Pellox, unless WINDOW is given).
main_corner() {
  window=${1:-$(xdotool search --onlyvisible --name '^Pellox$' | head -n 1)}
  eval "$(xdotool getwindowgeometry --shell "$window")"
  MX=$X
  MY=$Y
}
# open_add: the Add button of the main window at MX, MY clicked; the
# add-item window's id in `aw`, its corner in X, Y, and the pointer resting
# on its edit (where no window manager gives the focus, the keyboard follows
# the pointer). The edit's prompt is selected: typing replaces it.
open_add() {
  click $((MX + 1 + 8)) $((MY + 145 + 8))
  eventually visible 'Pellox .* Add a clip' || fail "the add-item window did not open"
  aw=$(xdotool search --onlyvisible --name '^Pellox .* Add a clip$' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$aw")"
  xdotool mousemove $((X + 60)) $((Y + 80))
  sleep 0.1
}
# close_add: the OK button of the add-item window at X, Y clicked; the
# window closes.
close_add() {
  click $((X + 8 + 40)) $((Y + 96 + 12))
  eventually hidden 'Pellox .* Add a clip' || fail "the add-item window did not close"
}
# add_clip TEXT: a clip added through the add-item window.
add_clip() {
  open_add
  xdotool type --delay 20 "$1"
  close_add
}
