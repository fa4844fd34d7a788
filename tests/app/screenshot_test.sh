#!/bin/sh
# screenshot_test.sh PELLOX
# `pellox --screenshot DIR` without a display: four 24-bit BMP files of the
# windows' sizes, the clip file beside the program read but not rewritten,
# DIR made with its parents when missing, and a clear message with a
# non-zero status when DIR cannot take them.
# With --scale N (before or after), the images are N times the size; a scale
# from the environment does not change them; a bad scale is refused.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Leaks of the font libraries at exit are not ours.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export ASAN_OPTIONS
fail() {
  echo "FAIL: $*"
  exit 1
}
cp "$program" "$work/pellox"
mkdir "$work/shots"
# LF line ends: a rewrite would turn them into CR LF.
printf 'first clip\nsecond clip\n' >"$work/Varnoth.MAN"
cp "$work/Varnoth.MAN" "$work/clips.before"

# u16 at 0 ("BM"), width and height at 18 and 22, bits per pixel at 28.
header() { od -An -tu4 -j18 -N8 "$1" | tr -s ' ' | sed 's/^ //'; }
# shots SCALE ARG...: runs --screenshot with ARG... into a fresh directory
# and checks the four images at SCALE times the windows' sizes.
shots() {
  scale=$1
  shift
  rm -rf "$work/shots"
  mkdir "$work/shots"
  env -u DISPLAY "$@" >"$work/out" 2>&1 || fail "$*: exit status $?: $(cat "$work/out")"
  for form in "Form1 274 235" "Form2 290 273" "Form3 497 337" "Form4 193 129"; do
    set -- $form
    file="$work/shots/$1.bmp"
    [ -f "$file" ] || fail "no $1.bmp"
    [ "$(head -c 2 "$file")" = "BM" ] || fail "$1.bmp is no BMP file"
    [ "$(header "$file")" = "$(($2 * scale)) $(($3 * scale))" ] ||
      fail "$1.bmp is $(header "$file"), not $2 $3 times $scale"
    [ "$(od -An -tu2 -j28 -N2 "$file" | tr -d ' ')" = "24" ] || fail "$1.bmp is not 24-bit"
  done
}
shots 1 "$work/pellox" --screenshot "$work/shots"
cmp -s "$work/Varnoth.MAN" "$work/clips.before" || fail "the clip file was rewritten"
[ "$(ls "$work" | grep -ci '^varnoth.man$')" = 1 ] || fail "a second clip file was made"
echo "ok: four windows rendered, clip file untouched"

shots 2 "$work/pellox" --scale 2 --screenshot "$work/shots"
shots 3 "$work/pellox" --screenshot "$work/shots" --scale 3
shots 1 env PELLOX_SCALE=2 GDK_SCALE=2 "$work/pellox" --screenshot "$work/shots"
for bad in 0 9 x -1 ""; do
  if env -u DISPLAY "$work/pellox" --scale "$bad" --screenshot "$work/shots" >"$work/out" 2>"$work/err"; then
    fail "--scale '$bad' was taken"
  fi
  grep -q "pellox: --scale needs a whole number from 1 to 8" "$work/err" || fail "no clear message for --scale '$bad'"
done
env -u DISPLAY "$work/pellox" --screenshot "$work/shots" --scale >"$work/out" 2>"$work/err" && fail "--scale without its value was taken"
grep -q "pellox: --scale needs" "$work/err" || fail "no clear message for --scale without its value"
echo "ok: --scale magnifies the images, the environment does not, bad scales are refused"

# A missing directory is made with its parents.
env -u DISPLAY "$work/pellox" --screenshot "$work/new/deeper/shots" >"$work/out" 2>&1 ||
  fail "--screenshot into a missing directory: $(cat "$work/out")"
[ "$(ls "$work/new/deeper/shots" | tr '\n' ' ')" = "Form1.bmp Form2.bmp Form3.bmp Form4.bmp " ] ||
  fail "the missing directory did not get the four images"
for target in "$work/clips.before" "$work/clips.before/sub"; do
  if env -u DISPLAY "$work/pellox" --screenshot "$target" >"$work/out" 2>"$work/err"; then
    fail "--screenshot $target succeeded"
  fi
  grep -q "pellox: cannot write screenshots" "$work/err" || fail "no clear message for $target: $(cat "$work/err")"
done
echo "ok: a missing directory is made; a file, or a path under one, is refused with a message"

# --help names the configuration file and the clip file in use.
XDG_CONFIG_HOME="$work/conf" "$work/pellox" --help >"$work/out" 2>&1 || fail "--help failed: $(cat "$work/out")"
grep -qx "Configuration file: $work/conf/pellox/pellox.conf" "$work/out" || fail "--help names no configuration file: $(cat "$work/out")"
grep -qx "Clip file in use: $work/Varnoth.MAN" "$work/out" || fail "--help names no clip file: $(cat "$work/out")"
echo "ok: --help names the configuration file and the clip file"
