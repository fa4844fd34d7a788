#!/bin/sh
# package_test.sh CPACK BUILD_DIR VERSION
# Builds the Debian package of BUILD_DIR with cpack, checks what it holds,
# unpacks it into a temporary root with dpkg-deb and runs the unpacked
# program: --version, and --screenshot with every per-user place temporary,
# watched with strace (when installed) so that it writes nowhere else. Then
# lintian (when installed) must report no error. Exits 77 (skipped) without
# cpack or dpkg-deb.
set -u
cpack=$1
build=$2
version=$3
for tool in "$cpack" dpkg-deb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: package test skipped"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# Leaks of the font libraries at exit are not ours.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export ASAN_OPTIONS

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/out/pellox_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package made: $(cat "$work/cpack.log")"
[ "$(dpkg-deb -f "$deb" Package)" = pellox ] || fail "the package is not named pellox"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
# The libraries' packages come from dpkg-shlibdeps, and from the sonames of those
# loaded at run time (the text stack, XTEST).
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libfreetype libfontconfig libx11 libxext libxtst libharfbuzz libfribidi libicu libc6 fonts-liberation2 fonts-noto-core; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
# The windows speak X11 themselves: no game library is pulled in.
case "$depends" in *libsdl2*) fail "Depends still names libsdl2: $depends" ;; esac
echo "ok: $(basename "$deb") with its dependencies"

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
# png_size FILE: width and height from the header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }'; }
for size in 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x$size/apps/pellox.png"
  [ -f "$icon" ] || fail "no $size-pixel icon"
  [ "$(png_size "$icon")" = "$size $size" ] || fail "the $size-pixel icon is $(png_size "$icon")"
done
for file in usr/bin/pellox usr/share/man/man1/pellox.1.gz usr/share/doc/pellox/copyright \
  usr/share/doc/pellox/changelog.gz usr/share/applications/pellox.desktop; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
grep -qx 'Exec=/usr/bin/pellox' "$root/usr/share/applications/pellox.desktop" ||
  fail "the desktop entry does not start /usr/bin/pellox"
head -n 1 "$(gzip -dc "$root/usr/share/doc/pellox/changelog.gz" >"$work/changelog"; echo "$work/changelog")" |
  grep -q "^pellox ($version) " || fail "the changelog's last entry is not version $version"
gzip -dc "$root/usr/share/man/man1/pellox.1.gz" | grep -q '^\.SH FILES' || fail "the manual page has no FILES section"
echo "ok: program, desktop entry, icons, manual page, copyright and changelog"

program="$root/usr/bin/pellox"
[ "$("$program" --version 2>&1)" = "pellox $version" ] || fail "--version says '$("$program" --version 2>&1)'"
echo "ok: the unpacked program says its version"

# A system install: the program's directory is not writable (by its mode
# bits; root may write it all the same), and every per-user place is a
# temporary one.
chmod a-w "$root/usr/bin"
mkdir "$work/home" "$work/data" "$work/state" "$work/config" "$work/cache" "$work/shots" "$work/cwd"
snapshot() { (cd "$root" && find . -exec ls -ld --time-style=+%s {} + | sort && find . -type f -exec md5sum {} + | sort); }
snapshot >"$work/root.before"
run() {
  (cd "$work/cwd" && env -u DISPLAY -u PELLOX_CLIPS -u PELLOX_SCALE HOME="$work/home" XDG_DATA_HOME="$work/data" \
    XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" "$@")
}
if command -v strace >/dev/null 2>&1; then
  # Every call that makes, changes or removes a file, with the paths of the
  # descriptors it names (-y) and whole strings (-s).
  calls=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,rmdir,link,linkat,symlink,symlinkat
  calls=$calls,truncate,chmod,fchmodat,chown,fchownat,lchown,utimensat,mknod,mknodat
  run strace -f -qq -y -s 4096 -e trace=$calls -o "$work/trace" "$program" --screenshot "$work/shots" \
    >"$work/run.log" 2>&1 || fail "--screenshot failed: $(cat "$work/run.log")"
  # Opening for reading changes nothing; everything else names a place the
  # program wrote or meant to write.
  grep -v -E '^[0-9]+ +(open|openat)\(.*O_RDONLY' "$work/trace" | grep -E '^[0-9]+ +[a-z0-9]+\(' >"$work/writes" || true
  grep -o -E '"[^"]*"|<[^>]*>' "$work/writes" | sed 's/^.\(.*\).$/\1/' | sort -u >"$work/paths"
  while IFS= read -r path; do
    case "$path" in
      "$work"/*) ;;
      /dev/null | /dev/tty) ;;
      # fontconfig's own system cache, refreshed by the library for any
      # program that finds it out of date.
      /var/cache/fontconfig/*) ;;
      /*) fail "--screenshot wrote outside its temporary places: $path ($(grep -F "$path" "$work/writes" | head -n 1))" ;;
      *..*) fail "--screenshot wrote to a relative path out of its directory: $path" ;;
      *) ;;  # relative to the temporary working directory or to a descriptor checked above
    esac
  done <"$work/paths"
  echo "ok: --screenshot wrote only in its temporary places (strace)"
else
  run "$program" --screenshot "$work/shots" >"$work/run.log" 2>&1 || fail "--screenshot failed: $(cat "$work/run.log")"
  echo "strace is not installed: only the package's root and the working directory are checked for writes"
fi
for form in "Form1 274 235" "Form2 290 273" "Form3 497 337" "Form4 193 129"; do
  set -- $form
  file="$work/shots/$1.bmp"
  [ -f "$file" ] || fail "no $1.bmp: $(cat "$work/run.log")"
  [ "$(od -An -tu4 -j18 -N8 "$file" | tr -s ' ' | sed 's/^ //')" = "$2 $3" ] || fail "$1.bmp is not $2 x $3"
done
[ "$(ls "$work/shots" | wc -l)" -eq 4 ] || fail "--screenshot wrote more than the four images: $(ls "$work/shots")"
snapshot >"$work/root.after"
cmp -s "$work/root.before" "$work/root.after" ||
  fail "the unpacked package changed: $(diff "$work/root.before" "$work/root.after" | head -n 5)"
[ -z "$(ls -A "$work/cwd")" ] || fail "--screenshot wrote into its working directory: $(ls -A "$work/cwd")"
echo "ok: the unpacked program rendered the four windows and left its package as it was"

if command -v lintian >/dev/null 2>&1; then
  lintian "$deb" >"$work/lintian" 2>&1
  if grep -q '^E:' "$work/lintian"; then
    fail "lintian reports errors: $(grep '^E:' "$work/lintian")"
  fi
  echo "ok: lintian reports no error$(grep -q '^W:' "$work/lintian" && printf ' (warnings: %s)' "$(grep '^W:' "$work/lintian" | tr '\n' ' ')")"
else
  echo "lintian is not installed: not run"
fi
