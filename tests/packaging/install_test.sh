#!/bin/sh
# install_test.sh CMAKE BUILD_DIR
# `cmake --install` as a user's own install: into an empty prefix it lays out
# bin/pellox with the desktop entry, the icons, the manual page and the
# documents; over an install of the earlier layout (the program and its clip
# file in lib/pellox/, a link in bin/) it moves the clip file beside the
# program unless one is there already, and removes the old program.
set -u
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
install_into() { "$cmake" --install "$build" --prefix "$1" >"$work/log" 2>&1 || fail "install failed: $(cat "$work/log")"; }

install_into "$work/fresh"
(cd "$work/fresh" && find . -type f | sort) >"$work/files"
cat >"$work/expected" <<'LIST'
./bin/pellox
./share/applications/pellox.desktop
./share/doc/pellox/changelog.gz
./share/doc/pellox/copyright
./share/icons/hicolor/128x128/apps/pellox.png
./share/icons/hicolor/256x256/apps/pellox.png
./share/icons/hicolor/32x32/apps/pellox.png
./share/icons/hicolor/48x48/apps/pellox.png
./share/icons/hicolor/64x64/apps/pellox.png
./share/man/man1/pellox.1.gz
LIST
cmp -s "$work/files" "$work/expected" || fail "installed: $(diff "$work/expected" "$work/files")"
grep -qx "Exec=$work/fresh/bin/pellox" "$work/fresh/share/applications/pellox.desktop" ||
  fail "the desktop entry does not start $work/fresh/bin/pellox"
echo "ok: a fresh install lays out bin/pellox and its files"

# old PREFIX CLIPNAME: the earlier layout with a clip file named CLIPNAME.
old() {
  mkdir -p "$1/lib/pellox" "$1/bin"
  printf 'old program' >"$1/lib/pellox/pellox"
  printf 'kept clip\r\n' >"$1/lib/pellox/$2"
  ln -s ../lib/pellox/pellox "$1/bin/pellox"
}
old "$work/moved" VARNOTH.MAN
install_into "$work/moved"
[ -f "$work/moved/bin/pellox" ] && [ ! -L "$work/moved/bin/pellox" ] && [ -x "$work/moved/bin/pellox" ] ||
  fail "bin/pellox is not the new program"
[ "$(cat "$work/moved/bin/VARNOTH.MAN")" = "$(printf 'kept clip\r')" ] || fail "the clip file did not move beside the program"
[ ! -e "$work/moved/lib/pellox" ] || fail "lib/pellox is left: $(ls -A "$work/moved/lib/pellox")"
echo "ok: over the earlier layout the clip file moves beside the program"

old "$work/both" Varnoth.Man
printf 'newer clip\r\n' >"$work/both/bin/varnoth.man"
install_into "$work/both"
[ "$(cat "$work/both/bin/varnoth.man")" = "$(printf 'newer clip\r')" ] || fail "the clip file in use was replaced"
[ "$(cat "$work/both/lib/pellox/Varnoth.Man")" = "$(printf 'kept clip\r')" ] || fail "the old clip file was lost"
[ ! -e "$work/both/lib/pellox/pellox" ] || fail "the old program is left"
[ "$(ls "$work/both/bin" | grep -ci '^varnoth.man$')" = 1 ] || fail "two clip files beside the program"
echo "ok: a clip file beside the program is kept, and so is the old one"
