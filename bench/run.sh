#!/bin/sh
# bench/run.sh [BUILD_DIR]
# Builds the program and the benchmark programs in Release (in BUILD_DIR,
# build-rel by default), runs every one of them, the window figures on a
# virtual X server of their own, and prints one table:
#   | measure | Pellox | baseline | ratio |
# A program that prints such rows has them taken as they stand; the lines of
# one that prints figures its own way become rows here (a figure with a
# ratio to a baseline on the same line keeps both). Each ratio comes from one
# run of one program. The machine it ran on is printed first.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$src/build-rel"}
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELLOX_BENCH=ON -DPELLOX_TESTS=OFF \
  -DPELLOX_SANITIZE=OFF >/dev/null
benches=$(cd "$src/bench" && for d in */; do [ -f "$d/CMakeLists.txt" ] && sed -n 's/^add_executable(\([a-z_]*\).*/\1/p' "$d/CMakeLists.txt"; done)
# shellcheck disable=SC2086
nice cmake --build "$build" -j2 --target pellox $benches >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Lines of one program, as rows, each measure named after the program.
rows() {
  awk -v name="$1" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t:]+$/, "", s); return s }
    /^\|/ {
      if ($0 ~ /^\|[-| ]*\|$/ || $0 ~ /^\| *measure *\|/) next
      sub(/^\| */, "| " name ": "); print; next
    }
    {
      line = $0; n = 0; label = ""; rest = line
      # Every "number unit" figure of the line, in order.
      while (match(rest, /[0-9]+(\.[0-9]+)? (ms|us|MB)/)) {
        if (n == 0) label = substr(line, 1, length(line) - length(rest) + RSTART - 1)
        fig[++n] = substr(rest, RSTART, RLENGTH)
        rest = substr(rest, RSTART + RLENGTH)
      }
      if (n == 0) next
      label = trim(label)
      if (label == "") next
      if (label ~ /^plain /) { plain = label ": " fig[1] }
      if (n >= 2 && match(rest, /^[ \t]+[0-9]+\.[0-9]+[ \t]*$/)) {
        printf "| %s: %s | %s | %s | %s |\n", name, label, fig[1], fig[2], trim(substr(rest, RSTART))
      } else if (match(rest, /[0-9]+\.[0-9]+ ?x /)) {
        ratio = substr(rest, RSTART, RLENGTH); sub(/ ?x $/, "", ratio)
        base = trim(substr(rest, RSTART + RLENGTH)); sub(/\)$/, "", base)
        if (base == "plain" && plain != "") base = plain
        printf "| %s: %s | %s | %s | %s |\n", name, label, fig[1], base, ratio
      } else {
        printf "| %s: %s | %s | - | - |\n", name, label, fig[1]
      }
    }'
}

run() {  # NAME COMMAND...
  name=$1
  shift
  if "$@" >"$out/$name.txt" 2>"$out/$name.err"; then
    rows "$name" <"$out/$name.txt"
  else
    echo "| $name: did not run ($(tail -n 1 "$out/$name.err")) | - | - | - |"
  fi
}

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores; $(date -u +%Y-%m-%d)"
echo
echo "| measure | Pellox | baseline | ratio |"
echo "|---|---|---|---|"
xvfb="sh $src/tests/e2e/with-xvfb.sh"
run startup $xvfb "$build/bench/startup/startup_bench" "$build/app/pellox" "$build/bench/startup/bare_window"
run roundtrips $xvfb "$build/bench/startup/round_trips" "$build/app/pellox"
run clipfile "$build/bench/clipfile/clipfile_bench"
run clipfile-start $xvfb "$build/bench/clipfile/clipfile_bench" --startup "$build/app/pellox"
run choose $xvfb "$build/bench/choose/choose_bench" "$build/app/pellox"
run listbox "$build/bench/listbox/listbox_bench"
run gradient "$build/bench/gradient/gradient_bench"
run hemibtn "$build/bench/hemibtn/hemibtn_bench"
run plasma "$build/bench/bibtns/bibtns_bench"
run graphics "$build/bench/graphics/graphics_bench"
