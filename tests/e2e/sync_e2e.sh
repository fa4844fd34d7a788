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
  # Every process this script started ends before its files go.
  for p in $syncthings $pellox_a $pellox_b; do kill "$p" 2>/dev/null; done
  for p in $syncthings $pellox_a $pellox_b; do wait "$p" 2>/dev/null; done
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

# config SIDE FOLDER LISTEN GUI KEY: the whole configuration of one
# instance, written over the generated one (whose keys stay).
config() {
  cat >"$work/home-$1/config.xml" <<EOF
<configuration version="35">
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
  (cd "$work/folder-a" && find . -path ./.stfolder -prune -o -type f -print | sort) >"$work/list-a"
  (cd "$work/folder-b" && find . -path ./.stfolder -prune -o -type f -print | sort) >"$work/list-b"
  cmp -s "$work/list-a" "$work/list-b" || return 1
  while read -r f; do cmp -s "$work/folder-a/$f" "$work/folder-b/$f" || return 1; done <"$work/list-a"
}
conflict_copies() { find "$work/folder-a" "$work/folder-b" -name '*sync-conflict*' | sort; }

EVENTUALLY_SECONDS=60
eventually connected || st_fail "the two Syncthing instances did not connect"
eventually in_sync || st_fail "the shared folder did not come into sync"
echo "ok: two Syncthing instances connected on 127.0.0.1:$port_a and 127.0.0.1:$port_b"

# A plain write on one side reaches the other.
EVENTUALLY_SECONDS=30
printf 'one\r\n' >"$work/folder-a/Varnoth.Man"
has() { grep -qx "$(printf '%s\r' "$2")" "$1" 2>/dev/null; }
eventually has "$work/folder-b/Varnoth.Man" one || st_fail "a file written in one folder did not reach the other"
eventually same_folders || st_fail "the folders did not settle"
echo "ok: a file written in one folder reached the other"

# Two changes while the instances are apart: one side keeps a conflict copy,
# named as the clip file's conflict copies are looked for.
post a "/rest/system/pause?device=$id_b" && post b "/rest/system/pause?device=$id_a" ||
  st_fail "the devices could not be paused"
disconnected() { ! api a /rest/system/connections "j['connections']['$id_b']['connected']"; }
eventually disconnected || st_fail "the devices stayed connected"
printf 'one\r\nfrom a\r\n' >"$work/folder-a/Varnoth.Man"
sleep 1.1  # the two changes at different times: the later one wins the name
printf 'one\r\nfrom b\r\n' >"$work/folder-b/Varnoth.Man"
# Each change is scanned before the devices meet again.
post a "/rest/db/scan?folder=pellox-clips" && post b "/rest/db/scan?folder=pellox-clips" ||
  st_fail "the folders could not be rescanned"
post a "/rest/system/resume?device=$id_b" && post b "/rest/system/resume?device=$id_a" ||
  st_fail "the devices could not be resumed"
eventually connected || st_fail "the devices did not connect again"
has_conflict() { [ -n "$(conflict_copies)" ]; }
eventually has_conflict || st_fail "no conflict copy was made"
eventually same_folders || st_fail "the folders did not settle after the conflict"
copies=$(conflict_copies | sed 's|.*/||' | sort -u)
echo "$copies" | grep -Eqx 'Varnoth\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}\.Man' ||
  st_fail "the conflict copy is named '$copies'"
echo "ok: two changes made apart left the conflict copy $copies"
# The folder holds one clip file again before Pellox starts.
rm -f "$work/folder-a/"*sync-conflict*
printf '' >"$work/folder-a/Varnoth.Man"
nothing_left() { [ -z "$(conflict_copies)" ] && same_folders; }
eventually nothing_left || st_fail "the folders did not settle with one empty clip file"

# The part with Pellox needs its --sync option.
if ! "$program" --help 2>/dev/null | grep -q -- '--sync'; then
  echo "pellox --help lists no --sync option: the part with Pellox is skipped"
  exit 77
fi
