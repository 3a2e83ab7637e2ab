#!/usr/bin/env bash
# Records what a JACK client makes of a test signal, on a JACK server of its own without
# hardware (the dummy driver at 48 kHz, 256-sample periods).
#
#   jack-record.sh INPUT.f32 OUTPUT.f32 SECONDS CLIENT IN_PORTS OUT_PORTS -- COMMAND...
#
# INPUT.f32 is raw interleaved stereo float, played into the client's two IN_PORTS
# (comma-separated, e.g. audio_in_1,audio_in_2) with jack-stdin; SECONDS of the client's
# OUT_PORTS are recorded with jack-stdout into OUTPUT.f32. COMMAND starts the client; it
# runs in a process group of its own, which is ended afterwards.
set -u

if [ $# -lt 8 ] || [ "$7" != "--" ]; then
    echo "usage: $0 INPUT.f32 OUTPUT.f32 SECONDS CLIENT IN_PORTS OUT_PORTS -- COMMAND..." >&2
    exit 2
fi

# JACK keeps a registry of its servers in /dev/shm with room for a few names, and a server
# that was killed leaves its name behind. So each recording gets a /dev/shm of its own when
# the system lets us (a private mount namespace; as root or in a user namespace), and
# otherwise the same server name every time, whose stale entry JACK then takes back.
if [ -z "${VOZ_JACK_PRIVATE_SHM:-}" ]; then
    export VOZ_JACK_PRIVATE_SHM=1
    for unshare in "unshare --mount --propagation private" "unshare --user --map-root-user --mount --propagation private"; do
        if $unshare true 2> /dev/null; then
            exec $unshare bash -c 'mount -t tmpfs jack-shm /dev/shm 2> /dev/null; exec "$0" "$@"' "$0" "$@"
        fi
    done
fi

input=$1 output=$2 seconds=$3 client=$4
IFS=, read -r -a inPorts <<< "$5"
IFS=, read -r -a outPorts <<< "$6"
shift 7

export JACK_DEFAULT_SERVER="vozareZOZA-hosts"
work=$(mktemp -d)
jackPid="" clientPid=""

cleanup() {
    [ -n "$clientPid" ] && kill -- -"$clientPid" 2>/dev/null
    [ -n "$jackPid" ] && kill "$jackPid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "jack-record: $1" >&2
    for log in "$work"/*.log; do echo "--- $log" >&2; tail -20 "$log" >&2; done
    exit 1
}

jackd --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackPid=$!

for _ in $(seq 100); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
jack_lsp > /dev/null 2>&1 || fail "the JACK server did not start"

setsid "$@" > "$work/client.log" 2>&1 &
clientPid=$!

for _ in $(seq 300); do jack_lsp 2> /dev/null | grep -qx "$client:${outPorts[0]}" && break; sleep 0.1; done
jack_lsp 2> /dev/null | grep -qx "$client:${outPorts[0]}" || fail "no port $client:${outPorts[0]} after 30 s"

jack-stdout -q -e float -L -d "$seconds" "$client:${outPorts[0]}" "$client:${outPorts[1]}" > "$output" 2> "$work/record.log" &
recorder=$!
jack-stdin -q -e float -L -f "$input" "$client:${inPorts[0]}" "$client:${inPorts[1]}" > "$work/play.log" 2>&1 &
player=$!

wait "$recorder" || fail "recording failed"
kill "$player" 2> /dev/null
exit 0
