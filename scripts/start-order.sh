#!/bin/sh
# scripts/start-order.sh [BUILD_DIR]
# Writes app/start-order.txt: the program's own functions that run from its
# start up to its first frame, on every thread, which the linker lays out
# together (PELLOX_START_ORDER in CMakeLists.txt). It builds the program in
# Release without that list (in BUILD_DIR, build-order by default) and starts
# it twice under callgrind on a virtual X server of its own, once with an
# empty clip file and once with a few clips, each time with empty data, state
# and configuration directories of its own.
#
# Run it again when the start changes much: a name no longer in the program
# is skipped by the linker, and a function missing from the list is only
# laid out with the rest of the code (the start then maps a little more).
# Needs valgrind and Xvfb.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)

# The inner step, on the virtual X server: start-order.sh --trace EXE OUT WORK
if [ "${1:-}" = "--trace" ]; then
  exe=$2 out=$3 work=$4
  mkdir -p "$work/data/pellox" "$work/state" "$work/config"
  printf 'one clip\nanother clip\na third, longer clip with more words in it\n' >"$work/clips"
  for clips in "" "$work/clips"; do
    rm -f "$work"/callgrind.* "$work/err"
    XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
      PELLOX_CLIPS="$clips" PELLOX_FIRST_FRAME=1 \
      valgrind --tool=callgrind --compress-strings=no --demangle=no \
      --callgrind-out-file="$work/callgrind.%p" "$exe" 2>"$work/err" &
    pid=$!
    tries=0
    until grep -q "first frame at" "$work/err"; do
      if ! kill -0 "$pid" 2>/dev/null || [ "$tries" -ge 600 ]; then
        echo "start-order.sh: the program showed no first frame:" >&2
        cat "$work/err" >&2
        kill "$pid" 2>/dev/null
        exit 1
      fi
      tries=$((tries + 1))
      sleep 0.1
    done
    callgrind_control --dump "$pid" >/dev/null
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    # Every function that ran, and every one called.
    cat "$work"/callgrind.* | sed -n 's/^c\{0,1\}fn=//p' >>"$out"
  done
  exit 0
fi

build=${1:-"$src/build-order"}
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELLOX_TESTS=OFF -DPELLOX_BENCH=OFF \
  -DPELLOX_START_ORDER=OFF >/dev/null
nice cmake --build "$build" -j2 --target pellox >/dev/null
exe="$build/app/pellox"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/names"
"$src/tests/e2e/with-xvfb.sh" "$0" --trace "$exe" "$work/names" "$work"
# Only the program's own functions, by their symbol names.
nm --defined-only "$exe" | awk '$2 ~ /^[tTwW]$/ { print $3 }' | sort -u >"$work/own"
sort -u "$work/names" >"$work/ran"
{
  echo "# The program's own functions that run up to its first frame, laid out"
  echo "# together by the linker. Written by scripts/start-order.sh: do not edit."
  comm -12 "$work/ran" "$work/own"
} >"$src/app/start-order.txt"
echo "start-order.sh: $(($(wc -l <"$src/app/start-order.txt") - 2)) functions in app/start-order.txt"
