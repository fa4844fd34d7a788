#!/bin/sh
# Sets up, builds (with clang, in build-fuzz) and runs the fuzzers of fuzz/,
# each for SECONDS (default 60) on its seeds and what earlier runs found:
#
#   scripts/fuzz.sh [SECONDS [FUZZER...]]
#
# Any crash, failed check, leak, slow input (over 5 s) or memory blow-up
# fails the run. The input that caused it is kept in build-fuzz/findings/FUZZER/
# (run `build-fuzz/fuzz/FUZZER FILE` to reproduce it), the fuzzer's output in
# build-fuzz/findings/FUZZER.log, and inputs that reached new code in
# build-fuzz/corpus/FUZZER/ for the next run.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
case "$SECONDS_EACH" in
  '' | *[!0-9]* | 0) echo "Usage: scripts/fuzz.sh [SECONDS [FUZZER...]]" >&2; exit 2 ;;
esac
[ $# -gt 0 ] && shift
FUZZERS=${*:-bmp_fuzzer layout_text_fuzzer layout_binary_fuzzer clipfile_fuzzer text_fuzzer}

scripts/setup.sh --test
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLOX_FUZZ=ON \
  -DPELLOX_TESTS=OFF -DPELLOX_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
nice cmake --build build-fuzz -j"$(nproc)" --target $FUZZERS

SYMBOLIZER=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -x "$SYMBOLIZER" ] && export ASAN_SYMBOLIZER_PATH="$SYMBOLIZER"
failed=""
passed=0
for F in $FUZZERS; do
  findings=build-fuzz/findings/$F
  mkdir -p build-fuzz/corpus/"$F" "$findings"
  echo "== $F: $SECONDS_EACH s"
  if nice build-fuzz/fuzz/"$F" -max_total_time="$SECONDS_EACH" -timeout=5 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
      -print_final_stats=1 -artifact_prefix="$findings/" build-fuzz/corpus/"$F" build-fuzz/fuzz/seeds/"$F" \
      >"$findings.log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$findings.log" || true
    passed=$((passed + 1))
  else
    tail -n 40 "$findings.log"
    echo "== $F FAILED: reproducer in $findings/, output in $findings.log"
    failed="$failed $F"
  fi
done
[ -z "$failed" ] || echo "Fuzzers that found a fault:$failed"
echo "Fuzzers: $passed passed, $(echo $failed | wc -w) failed"
[ -z "$failed" ]
