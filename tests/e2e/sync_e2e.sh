#!/bin/sh
# sync_e2e.sh PELLOX  (run under with-xvfb.sh; it starts a second X server of
# its own with with-xvfb.sh again, so that each Pellox has a display)
# Two machines sharing the clips through a synchronised folder, on this one:
# two Syncthing instances, each with its own home and folder, sharing one
# folder over the loopback only, and two Pellox with --sync, one per folder
# and display.
# - Syncthing alone: a file written in one folder reaches the other, and two
#   changes made while the two are apart leave a conflict copy named as the
#   clip file's conflict copies are looked for.
# - An Add on one Pellox is in the other's file within 20 s; Adds made on
#   both at the same moment end with both clips in both files once both
#   programs have ended; a Remove on one is removed from the other; no
#   conflict copy is left in either folder.
# Skipped (status 77) only where syncthing is not installed, and for the
# part with Pellox, where the program has no --sync option.
set -u
program=$1
here=$(dirname "$0")
if [ -z "${SYNC_DISPLAY_A:-}" ]; then
  # The first display is this one; the second comes from another server.
  SYNC_DISPLAY_A=$DISPLAY
  export SYNC_DISPLAY_A
  exec sh "$here/with-xvfb.sh" sh "$0" "$@"
fi
SYNC_DISPLAY_B=$DISPLAY
. "$here/common.sh"
if ! command -v syncthing >/dev/null 2>&1; then
  echo "syncthing is not installed (Debian package syncthing): synchronisation test skipped"
  exit 77
fi
need_tools python3 xdotool od
start_work
syncthings=""
end_sync() {
  # Every process this script started ends before its files go: asked
  # first, killed after ten seconds.
  for p in $syncthings $pellox_a $pellox_b; do kill "$p" 2>/dev/null; done
  for p in $syncthings $pellox_a $pellox_b; do
    n=0
    while kill -0 "$p" 2>/dev/null && [ "$n" -lt 100 ]; do
      sleep 0.1
      n=$((n + 1))
    done
    kill -9 "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  end_work
}
pellox_a=""
pellox_b=""
trap end_sync EXIT
trap 'exit 1' INT TERM HUP

# Nothing but the loopback: no upgrade check, no default folder, no restart
# by a monitor process.
STNOUPGRADE=1
STNODEFAULTFOLDER=1
STNORESTART=1
export STNOUPGRADE STNODEFAULTFOLDER STNORESTART

# Four free ports on the loopback: the two protocol listeners and the two
# REST interfaces.
set -- $(python3 -c '
import socket
socks = [socket.socket() for _ in range(4)]
for s in socks: s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in socks))
for s in socks: s.close()')
port_a=$1 port_b=$2 gui_a=$3 gui_b=$4
key_a=pellox-test-key-a
key_b=pellox-test-key-b

for side in a b; do
  mkdir -p "$work/home-$side" "$work/folder-$side"
  syncthing generate --home="$work/home-$side" --no-default-folder --skip-port-probing >"$work/generate-$side.log" 2>&1 ||
    fail "syncthing generate: $(cat "$work/generate-$side.log")"
done
id_a=$(syncthing serve --home="$work/home-a" --device-id) || fail "no device ID for a"
id_b=$(syncthing serve --home="$work/home-b" --device-id) || fail "no device ID for b"

# The configuration format of this version of Syncthing, as it writes it.
version=$(sed -n 's/.*<configuration version="\([0-9]*\)".*/\1/p' "$work/home-a/config.xml")
[ -n "$version" ] || fail "no configuration version in $(head -c 300 "$work/home-a/config.xml")"
# config SIDE FOLDER LISTEN GUI KEY: the whole configuration of one
# instance, written over the generated one (whose keys stay).
config() {
  cat >"$work/home-$1/config.xml" <<EOF
<configuration version="$version">
  <folder id="pellox-clips" label="clips" path="$2" type="sendreceive" rescanIntervalS="2"
          fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
    <filesystemType>basic</filesystemType>
    <device id="$id_a" introducedBy=""></device>
    <device id="$id_b" introducedBy=""></device>
    <minDiskFree unit="%">0</minDiskFree>
    <versioning></versioning>
    <maxConflicts>10</maxConflicts>
    <markerName>.stfolder</markerName>
  </folder>
  <device id="$id_a" name="a" compression="metadata" introducer="false" skipIntroductionRemovals="false">
    <address>tcp://127.0.0.1:$port_a</address>
    <autoAcceptFolders>false</autoAcceptFolders>
  </device>
  <device id="$id_b" name="b" compression="metadata" introducer="false" skipIntroductionRemovals="false">
    <address>tcp://127.0.0.1:$port_b</address>
    <autoAcceptFolders>false</autoAcceptFolders>
  </device>
  <gui enabled="true" tls="false" debugging="false">
    <address>127.0.0.1:$4</address>
    <apikey>$5</apikey>
    <theme>default</theme>
  </gui>
  <options>
    <listenAddress>tcp://127.0.0.1:$3</listenAddress>
    <globalAnnounceServer>default</globalAnnounceServer>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <stunKeepaliveStartS>0</stunKeepaliveStartS>
    <stunKeepaliveMinS>0</stunKeepaliveMinS>
    <urAccepted>-1</urAccepted>
    <urSeen>3</urSeen>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <crashReportingEnabled>false</crashReportingEnabled>
    <announceLANAddresses>false</announceLANAddresses>
    <startBrowser>false</startBrowser>
    <setLowPriority>false</setLowPriority>
    <reconnectionIntervalS>1</reconnectionIntervalS>
    <progressUpdateIntervalS>1</progressUpdateIntervalS>
  </options>
</configuration>
EOF
}
config a "$work/folder-a" "$port_a" "$gui_a" "$key_a"
config b "$work/folder-b" "$port_b" "$gui_b" "$key_b"

for side in a b; do
  syncthing serve --home="$work/home-$side" --no-browser --no-restart --no-upgrade \
    --logfile="$work/syncthing-$side.log" >"$work/serve-$side.out" 2>&1 &
  syncthings="$syncthings $!"
done

# api SIDE PATH EXPRESSION: EXPRESSION of the JSON the REST interface of
# instance SIDE gives for PATH (as `j`) is true.
api() {
  if [ "$1" = a ]; then set -- "$gui_a" "$key_a" "$2" "$3"; else set -- "$gui_b" "$key_b" "$2" "$3"; fi
  python3 - "$@" <<'EOF'
import json, sys, urllib.request
port, key, path, expression = sys.argv[1:]
request = urllib.request.Request("http://127.0.0.1:%s%s" % (port, path), headers={"X-API-Key": key})
try:
    with urllib.request.urlopen(request, timeout=2) as response:
        j = json.load(response)
except Exception:
    sys.exit(1)
sys.exit(0 if eval(expression) else 1)
EOF
}
# post SIDE PATH: a POST to the REST interface of instance SIDE succeeds.
post() {
  if [ "$1" = a ]; then set -- "$gui_a" "$key_a" "$2"; else set -- "$gui_b" "$key_b" "$2"; fi
  python3 - "$@" <<'EOF'
import sys, urllib.request
port, key, path = sys.argv[1:]
request = urllib.request.Request("http://127.0.0.1:%s%s" % (port, path), data=b"", method="POST",
                                 headers={"X-API-Key": key})
try:
    urllib.request.urlopen(request, timeout=30).close()
except Exception:
    sys.exit(1)
EOF
}
st_log() {
  echo "--- syncthing a"
  tail -n 30 "$work/syncthing-a.log" "$work/serve-a.out" 2>/dev/null
  echo "--- syncthing b"
  tail -n 30 "$work/syncthing-b.log" "$work/serve-b.out" 2>/dev/null
}
st_fail() {
  st_log
  fail "$@"
}
connected() {
  api a /rest/system/connections "j['connections']['$id_b']['connected']" &&
    api b /rest/system/connections "j['connections']['$id_a']['connected']"
}
# Both instances idle with nothing left to fetch, each knowing the other has
# all of the folder.
folder_idle() {
  api "$1" /rest/db/status?folder=pellox-clips "j['state'] == 'idle' and j['needTotalItems'] == 0"
}
in_sync() {
  folder_idle a && folder_idle b &&
    api a "/rest/db/completion?folder=pellox-clips&device=$id_b" "j['completion'] == 100" &&
    api b "/rest/db/completion?folder=pellox-clips&device=$id_a" "j['completion'] == 100"
}
# Waits until the folders hold the same files with the same bytes and
# Syncthing is idle on both sides.
same_folders() {
  in_sync || return 1
  # Syncthing's own partial downloads (.syncthing.*.tmp, kept for a later
  # pull to reuse) are not the folder's files.
  (cd "$work/folder-a" && find . -path ./.stfolder -prune -o -type f ! -name '.syncthing.*.tmp' -print | sort) >"$work/list-a"
  (cd "$work/folder-b" && find . -path ./.stfolder -prune -o -type f ! -name '.syncthing.*.tmp' -print | sort) >"$work/list-b"
  cmp -s "$work/list-a" "$work/list-b" || return 1
  while read -r f; do cmp -s "$work/folder-a/$f" "$work/folder-b/$f" || return 1; done <"$work/list-a"
}
# within SECONDS COMMAND...: retries COMMAND every half second until it
# succeeds, for up to SECONDS by the clock (each try of a check that asks
# Syncthing takes a while itself).
within() {
  limit=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -ge "$limit" ] && return 1
    sleep 0.5
  done
}
t_start=$(date +%s)
ok() { echo "ok ($(($(date +%s) - t_start)) s): $*"; }
conflict_copies() { find "$work/folder-a" "$work/folder-b" -name '*sync-conflict*' ! -name '.syncthing.*.tmp' | sort; }

within 60 connected || st_fail "the two Syncthing instances did not connect"
within 60 in_sync || st_fail "the shared folder did not come into sync"
ok "two Syncthing instances connected on 127.0.0.1:$port_a and 127.0.0.1:$port_b"

# A plain write on one side reaches the other.
printf 'one\r\n' >"$work/folder-a/Varnoth.Man"
has() { grep -qxF "$(printf '%s\r' "$2")" "$1" 2>/dev/null; }
within 30 has "$work/folder-b/Varnoth.Man" one || st_fail "a file written in one folder did not reach the other"
within 30 same_folders || st_fail "the folders did not settle"
ok "a file written in one folder reached the other"

# Two changes while the instances are apart: one side keeps a conflict copy,
# named as the clip file's conflict copies are looked for.
post a "/rest/system/pause?device=$id_b" && post b "/rest/system/pause?device=$id_a" ||
  st_fail "the devices could not be paused"
disconnected() { ! api a /rest/system/connections "j['connections']['$id_b']['connected']"; }
within 30 disconnected || st_fail "the devices stayed connected"
printf 'one\r\nfrom a\r\n' >"$work/folder-a/Varnoth.Man"
sleep 1.1  # the two changes at different times: the later one wins the name
printf 'one\r\nfrom b\r\n' >"$work/folder-b/Varnoth.Man"
# Each change is scanned before the devices meet again.
post a "/rest/db/scan?folder=pellox-clips" && post b "/rest/db/scan?folder=pellox-clips" ||
  st_fail "the folders could not be rescanned"
post a "/rest/system/resume?device=$id_b" && post b "/rest/system/resume?device=$id_a" ||
  st_fail "the devices could not be resumed"
within 30 connected || st_fail "the devices did not connect again"
has_conflict() { [ -n "$(conflict_copies)" ]; }
within 30 has_conflict || st_fail "no conflict copy was made"
within 30 same_folders || st_fail "the folders did not settle after the conflict"
copies=$(conflict_copies | sed 's|.*/||' | sort -u)
echo "$copies" | grep -Eqx 'Varnoth\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}\.Man' ||
  st_fail "the conflict copy is named '$copies'"
ok "two changes made apart left the conflict copy $copies"
# The folder holds one clip file again before Pellox starts.
rm -f "$work/folder-a/"*sync-conflict*
printf '' >"$work/folder-a/Varnoth.Man"
nothing_left() { [ -z "$(conflict_copies)" ] && same_folders; }
within 30 nothing_left || st_fail "the folders did not settle with one empty clip file"

# The part with Pellox needs its --sync option.
if ! "$program" --help 2>/dev/null | grep -q -- '--sync'; then
  echo "pellox --help lists no --sync option: the part with Pellox is skipped"
  exit 77
fi

# ---- Two Pellox with --sync, one per folder and display ----
EVENTUALLY_SECONDS=20
display_of() { if [ "$1" = a ]; then echo "$SYNC_DISPLAY_A"; else echo "$SYNC_DISPLAY_B"; fi; }
clips_of() { echo "$work/folder-$1/Varnoth.Man"; }
# on SIDE COMMAND...: COMMAND on SIDE's display.
on() (
  DISPLAY=$(display_of "$1")
  export DISPLAY
  shift
  "$@"
)
pellox_fail() {
  echo "--- pellox a"
  cat "$work/pellox-a.out" 2>/dev/null
  echo "--- pellox b"
  cat "$work/pellox-b.out" 2>/dev/null
  st_fail "$@"
}
# start_pellox SIDE: the program on SIDE's folder and display; its main
# window's corner in mx_SIDE, my_SIDE.
start_pellox() {
  mkdir -p "$work/state-$1"
  DISPLAY=$(display_of "$1") XDG_STATE_HOME="$work/state-$1" XDG_DATA_HOME="$work/data-$1" \
    "$program" --sync --clips "$(clips_of "$1")" >"$work/pellox-$1.out" 2>&1 &
  eval "pellox_$1=$!"
  on "$1" eventually visible Pellox || pellox_fail "the main window of Pellox $1 did not appear"
  w=$(on "$1" xdotool search --onlyvisible --name '^Pellox$' | head -n 1)
  eval "$(on "$1" xdotool getwindowgeometry --shell "$w")"
  eval "mx_$1=$X my_$1=$Y"
}
corner() { eval "MX=\$mx_$1 MY=\$my_$1"; }
# add_on SIDE TEXT: a clip added through SIDE's add-item window.
add_on() (
  DISPLAY=$(display_of "$1")
  export DISPLAY
  corner "$1"
  add_clip "$2"
)
# remove_on SIDE TEXT: the clip TEXT, found in SIDE's clip file (which the
# list is kept in, in the list's order), focused with a click and removed.
remove_on() (
  DISPLAY=$(display_of "$1")
  export DISPLAY
  corner "$1"
  row=$(tr -d '\r' <"$(clips_of "$1")" | grep -nxF -- "$2" | head -n 1 | cut -d: -f1)
  [ -n "$row" ] || fail "'$2' is not in the clip file of Pellox $1"
  click $((MX + 32 + 20)) $((MY + 56 + 14 * (row - 1) + 7))
  click $((MX + 1 + 8)) $((MY + 177 + 8))
)
# close_pellox SIDE: the close button; the program ends with status 0.
close_pellox() {
  corner "$1"
  on "$1" click $((MX + 256 + 8)) $((MY + 1 + 8))
  eval "p=\$pellox_$1"
  ended_pellox() { ! kill -0 "$p" 2>/dev/null; }
  eventually ended_pellox || pellox_fail "Pellox $1 did not end"
  wait "$p"
  status=$?
  eval "pellox_$1="
  [ "$status" -eq 0 ] || pellox_fail "Pellox $1 ended with status $status"
}
lacks() { ! has "$1" "$2"; }

start_pellox a
start_pellox b

# An Add on one is in the other's file within 20 s.
add_on a "first from a" || pellox_fail "the Add on a failed"
within 20 has "$(clips_of b)" "first from a" || pellox_fail "an Add on a did not reach b's clip file within 20 s"
ok "an Add on one Pellox reached the other within 20 s"

# Adds on both at the same moment.
add_on a "at once on a" &
adder_a=$!
add_on b "at once on b" &
adder_b=$!
wait "$adder_a" || pellox_fail "the Add on a failed"
wait "$adder_b" || pellox_fail "the Add on b failed"
# Every clip in both files, and the two files the same (each program has
# taken in the other's clips and saved its list).
both_everywhere() {
  for side in a b; do
    for clip in "first from a" "at once on a" "at once on b"; do has "$(clips_of $side)" "$clip" || return 1; done
  done
  cmp -s "$(clips_of a)" "$(clips_of b)"
}
within 60 both_everywhere || pellox_fail "the Adds made at once did not end in both clip files"
ok "Adds made on both at the same moment are in both clip files"

# A Remove on one is removed on the other.
sleep 2 # any save still due from taking the clips in is made
remove_on b "first from a" || pellox_fail "the Remove on b failed"
within 20 lacks "$(clips_of a)" "first from a" || pellox_fail "a Remove on b did not reach a"
ok "a Remove on one Pellox was removed on the other"

close_pellox a
close_pellox b
# show_folders: what each folder holds, for a failure's report.
show_folders() {
  for side in a b; do
    echo "--- folder $side"
    (cd "$work/folder-$side" && find . -path ./.stfolder -prune -o -type f -print | sort | while read -r f; do
      echo "$f:"
      tr -d '\r' <"$f" | sed 's/^/  /'
    done)
  done
}
within 60 same_folders || {
  show_folders
  pellox_fail "the folders did not settle after both programs ended"
}
for side in a b; do
  tr -d '\r' <"$(clips_of $side)" | sort >"$work/final-$side"
done
printf 'at once on a\nat once on b\n' >"$work/expected"
cmp -s "$work/final-a" "$work/expected" || pellox_fail "a's clip file holds: $(cat "$work/final-a")"
cmp -s "$work/final-b" "$work/expected" || pellox_fail "b's clip file holds: $(cat "$work/final-b")"
[ -z "$(conflict_copies)" ] || pellox_fail "conflict copies are left: $(conflict_copies)"
ok "both programs ended with the same clips, nothing lost, no conflict copy left"
