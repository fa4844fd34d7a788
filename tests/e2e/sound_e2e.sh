#!/bin/sh
# sound_e2e.sh SOUND_PROBE
# The sound player against a real sound server of the test's own: PulseAudio
# on a private runtime directory with a null sink, reached over its unix
# socket only. A sound plays into the sink (recorded from its monitor), a
# stream shows while a sound plays and goes when it is cut off, and with the
# server gone the player says that no service answers. Skipped (77) when
# PulseAudio or its tools are missing.
set -u
. "$(dirname "$0")/common.sh"
probe=$1
need_tools pulseaudio pactl parec
start_work
mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
XDG_RUNTIME_DIR="$work/run"
HOME="$work/home"
PULSE_RUNTIME_PATH="$work/run/pulse"
PULSE_STATE_PATH="$work/home/state"
PULSE_SERVER="unix:$work/run/pulse/native"
PULSE_CLIENTCONFIG="$work/client.conf"
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
export XDG_RUNTIME_DIR HOME PULSE_RUNTIME_PATH PULSE_STATE_PATH PULSE_SERVER PULSE_CLIENTCONFIG
unset DISPLAY

pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
  -L "module-null-sink sink_name=pellox_test rate=44100 channels=2" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/run/pulse/native" \
  --log-target=file:"$work/pulse.log" >/dev/null 2>&1 &
server=$!
helpers="$helpers $server"
eventually pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(cat "$work/pulse.log")"

# A sound reaches the sink: its monitor hears the square wave.
parec -d pellox_test.monitor --raw --format=s16le --rate=44100 --channels=2 >"$work/rec.raw" 2>/dev/null &
rec=$!
helpers="$helpers $rec"
eventually sh -c 'pactl list short source-outputs | grep -q .' || fail "the recording did not start"
"$probe" play >"$work/out" 2>&1 || fail "the probe could not play (status $?)"
sleep 0.2
kill "$rec"
wait "$rec" 2>/dev/null
# The loudest sample recorded: the wave's 20000, give or take the mixing.
peak=$(od -An -v -td2 -w2 "$work/rec.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
[ "$peak" -ge 15000 ] || fail "the sink heard no sound (loudest sample $peak)"

# A stream plays while the sound does, and goes when it is cut off.
mkfifo "$work/in"
"$probe" hold <"$work/in" >"$work/out" 2>&1 &
pid=$!
exec 3>"$work/in"
eventually sh -c 'pactl list sink-inputs | grep -q "application.name = \"sound_probe\""' ||
  fail "no stream of the probe's while it plays"
echo stop >&3
exec 3>&-
wait "$pid" || fail "the probe failed after the cut-off (status $?)"
pid=""
[ -z "$(pactl list short sink-inputs)" ] || fail "a stream is left after the sound was cut off"

# The server gone: the sound is refused once the player found that out.
kill "$server"
wait "$server" 2>/dev/null
"$probe" play >"$work/out" 2>&1
status=$?
[ "$status" -eq 3 ] || fail "without a server the probe ended with status $status, not 3"
echo "sound e2e: ok (loudest sample recorded $peak)"
