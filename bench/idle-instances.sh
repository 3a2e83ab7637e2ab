#!/usr/bin/env bash
# CPU time of many LV2 instances with no window open, as in a session of many tracks: N
# copies of a plugin in jalv (no user interface) on a JACK server without hardware (48 kHz,
# 256-sample periods), each fed the server's capture ports. Prints the CPU seconds all of
# one plugin's jalv processes used in a measured window, beside the same for each other
# plugin named, in one run. Ratios are what counts: these machines are shared and absolute
# times vary.
#
#   bench/idle-instances.sh [-n N] [-s SECONDS] LV2_PATH_OR_- URI [LV2_PATH_OR_- URI ...]
#
# A "-" for LV2_PATH uses the system's plugins. Example, this build beside Calf's crusher:
#   bench/idle-instances.sh build/lv2 https://vozarezoza.org/plugins/vozareZOZA \
#                           - http://calf.sourceforge.net/plugins/Crusher
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

instances=16 seconds=10
while getopts "n:s:" option; do
    case $option in
        n) instances=$OPTARG ;;
        s) seconds=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] && [ $(($# % 2)) -eq 0 ] || { echo "usage: $0 [-n N] [-s SECONDS] LV2_PATH URI [...]" >&2; exit 2; }

export JACK_DEFAULT_SERVER="voz-idle-$$"
work=$(mktemp -d)
cleanup() {
    [ -z "${jackd_pid:-}" ] || kill "$jackd_pid" 2>/dev/null || true
    jobs -p | grep -vx "${jackd_pid:-none}" | xargs -r kill -KILL 2>/dev/null || true
    # The server is ended gently: one killed outright leaves its registry behind.
    [ -z "${jackd_pid:-}" ] || bounded 30 tail --pid="$jackd_pid" -f /dev/null || kill -KILL "$jackd_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# jalv reads commands from its input: a pipe that nobody writes to keeps it waiting there.
mkfifo "$work/commands"
exec 3<> "$work/commands"

jackd --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 1 100); do bounded 5 jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
bounded 5 jack_lsp > /dev/null 2>&1 || { echo "idle-instances: the JACK server did not start:" >&2; cat "$work/jackd.log" >&2; exit 1; }

# The user and system CPU ticks of the given processes, summed.
ticks() {
    local total=0 pid fields
    for pid in "$@"; do
        [ -r "/proc/$pid/stat" ] || continue
        read -r -a fields <<< "$(sed 's/^.*) //' "/proc/$pid/stat")"
        total=$((total + fields[11] + fields[12]))
    done
    echo "$total"
}

while [ $# -gt 0 ]; do
    path=$1 uri=$2
    shift 2
    [ "$path" = - ] || path=$(realpath "$path")
    jalvs=()

    for i in $(seq 1 "$instances"); do
        if [ "$path" = - ]; then
            jalv -n "idle-$i" "$uri" < "$work/commands" > "$work/jalv-$i.log" 2>&1 &
        else
            LV2_PATH="$path" jalv -n "idle-$i" "$uri" < "$work/commands" > "$work/jalv-$i.log" 2>&1 &
        fi
        jalvs+=($!)
    done

    # Every instance's JACK client up, then its audio inputs fed.
    for i in $(seq 1 "$instances"); do
        for _ in $(seq 1 100); do bounded 5 jack_lsp "idle-$i:" 2>/dev/null | grep -q . && break; sleep 0.1; done
        inputs=($(bounded 5 jack_lsp -t "idle-$i:" | paste - - | awk '/audio/ && $1 ~ /in/ {print $1}'))
        [ "${#inputs[@]}" -ge 1 ] || { echo "idle-instances: instance $i of $uri has no audio input:" >&2; cat "$work/jalv-$i.log" >&2; exit 1; }
        bounded 5 jack_connect system:capture_1 "${inputs[0]}"
        [ "${#inputs[@]}" -lt 2 ] || bounded 5 jack_connect system:capture_2 "${inputs[1]}"
    done

    sleep 2
    before=$(ticks "${jalvs[@]}")
    sleep "$seconds"
    after=$(ticks "${jalvs[@]}")
    echo "idle-instances: $instances x $uri: $(echo "scale=2; ($after - $before) / $(getconf CLK_TCK)" | bc) CPU seconds in $seconds s"

    # Their exit is not measured: ended at once.
    kill -KILL "${jalvs[@]}" 2>/dev/null || true
    for pid in "${jalvs[@]}"; do
        for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
done
