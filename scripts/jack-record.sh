#!/usr/bin/env bash
# Records what a JACK client makes of a test signal, on a JACK server of its own without
# hardware (the dummy driver at 48 kHz, 256-sample periods).
#
#   jack-record.sh INPUT.f32 OUTPUT.f32 SECONDS CLIENT IN_PORTS OUT_PORTS -- COMMAND...
#
# INPUT.f32 is raw interleaved float with one channel per port of IN_PORTS (comma-separated,
# e.g. audio_in_1,audio_in_2), played into the client's ports with jack-stdin; SECONDS of the
# client's OUT_PORTS are recorded with jack-stdout into OUTPUT.f32, interleaved likewise.
# COMMAND starts the client; it runs in a process group of its own, which is ended
# afterwards. VOZ_JACK_CAPTURE sets the number of the server's capture ports (default 2).
#
# Every step has a time limit, and a step that overruns it is named on stderr: a JACK
# client or server that hangs (in its process callback, or while closing as the server
# goes away) must fail this script quickly rather than run into the caller's limit.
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
# A JACK tool that finds no server must not start one of its own (from ~/.jackdrc, on ALSA).
export JACK_NO_START_SERVER=1
work=$(mktemp -d)
jackPid="" clientPid="" recorder="" player=""

# Ends a process (or, with a leading "-", a process group) with SIGTERM and waits for it up
# to 10 s; what is still alive then is killed, and named.
stop() {
    local target=$1 what=$2
    kill -TERM -- "$target" 2> /dev/null || return 0
    for _ in $(seq 100); do
        kill -0 -- "$target" 2> /dev/null || return 0
        sleep 0.1
    done
    echo "jack-record: $what did not end within 10 s of SIGTERM; killed" >&2
    kill -KILL -- "$target" 2> /dev/null
}

cleanup() {
    # The client first, while its server still runs: a JACK client closing as its server
    # goes away can hang.
    [ -n "$player" ] && stop "$player" "jack-stdin"
    [ -n "$recorder" ] && stop "$recorder" "jack-stdout"
    [ -n "$clientPid" ] && stop -"$clientPid" "the client ($client)"
    [ -n "$jackPid" ] && stop "$jackPid" "jackd"
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "jack-record: $1" >&2
    for log in "$work"/*.log; do echo "--- $log" >&2; tail -20 "$log" >&2; done
    exit 1
}

# True when the server answers and lists PORT (or, with no PORT, answers at all) within 5 s.
listed() {
    local ports
    ports=$(timeout 5 jack_lsp 2> /dev/null) || return 1
    [ $# -eq 0 ] || grep -qx "$1" <<< "$ports"
}

jackd --no-realtime -d dummy -r 48000 -p 256 -C "${VOZ_JACK_CAPTURE:-2}" > "$work/jackd.log" 2>&1 &
jackPid=$!

for _ in $(seq 100); do listed && break; sleep 0.1; done
listed || fail "the JACK server did not start"

setsid "$@" > "$work/client.log" 2>&1 &
clientPid=$!

for _ in $(seq 300); do listed "$client:${outPorts[0]}" && break; sleep 0.1; done
listed "$client:${outPorts[0]}" || fail "no port $client:${outPorts[0]} after 30 s"

jack-stdout -q -e float -L -d "$seconds" "${outPorts[@]/#/$client:}" > "$output" 2> "$work/record.log" &
recorder=$!
jack-stdin -q -e float -L -f "$input" "${inPorts[@]/#/$client:}" > "$work/play.log" 2>&1 &
player=$!

# The recording takes SECONDS of JACK time; the dummy driver keeps to the wall clock, so
# 30 s more is plenty even on a busy machine.
limit=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 10 + 300 }')
for _ in $(seq "$limit"); do
    kill -0 "$recorder" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$recorder" 2> /dev/null; then
    fail "jack-stdout did not finish a recording of $seconds s within $((limit / 10)) s"
fi
wait "$recorder" || { recorder=""; fail "recording failed"; }
recorder=""
exit 0
