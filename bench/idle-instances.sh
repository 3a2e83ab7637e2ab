#!/usr/bin/env bash
# CPU time of many LV2 instances with no window open, as in a session of many tracks: N
# copies of a plugin in jalv (no user interface) on a JACK server without hardware, each
# processing a stereo stream. Prints the CPU seconds all the jalv processes used in a
# measured window, beside the same for each other plugin named. Ratios are what counts:
# these machines are shared and absolute times vary.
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
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

jackd --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do bounded 5 jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done

# Sums the user and system CPU ticks of the given processes.
ticks() {
    local total=0 pid
    for pid in "$@"; do
        [ -r "/proc/$pid/stat" ] || continue
        set -- $(sed 's/^.*) //' "/proc/$pid/stat")
        total=$((total + ${12} + ${13}))
    done
    echo "$total"
}

while [ $# -gt 0 ]; do
    path=$1 uri=$2
    shift 2
    jalvs=()
    for i in $(seq 1 "$instances"); do
        # jalv reads commands from its input: one that never ends keeps it running.
        if [ "$path" = - ]; then
            tail -f /dev/null | jalv -n "idle-$i" "$uri" > "$work/jalv-$i.log" 2>&1 &
        else
            tail -f /dev/null | LV2_PATH="$path" jalv -n "idle-$i" "$uri" > "$work/jalv-$i.log" 2>&1 &
        fi
        pids+=($!)
    done
    sleep 3
    jalvs=($(pgrep -x jalv || true))
    [ "${#jalvs[@]}" -eq "$instances" ] || { echo "idle-instances: ${#jalvs[@]} of $instances jalv instances running for $uri" >&2; cat "$work/jalv-1.log" >&2; exit 1; }
    # Each instance's ports fed from the system's capture ports and played to its outputs.
    for client in $(seq 1 "$instances"); do
        ports=($(bounded 5 jack_lsp "idle-$client" | grep -i -E "in|out" || true))
        for port in "${ports[@]}"; do
            case $port in
                *[Ii]n*[Ll]*|*[Ii]n*1*|*in_l*) bounded 5 jack_connect system:capture_1 "$port" 2>/dev/null || true ;;
                *[Ii]n*[Rr]*|*[Ii]n*2*|*in_r*) bounded 5 jack_connect system:capture_2 "$port" 2>/dev/null || true ;;
            esac
        done
    done
    sleep 2
    before=$(ticks "${jalvs[@]}")
    sleep "$seconds"
    after=$(ticks "${jalvs[@]}")
    hz=$(getconf CLK_TCK)
    echo "idle-instances: $instances x $uri: $(echo "scale=2; ($after - $before) / $hz" | bc) CPU seconds in $seconds s"
    pkill -x jalv || true
    for _ in $(seq 1 50); do pgrep -x jalv > /dev/null || break; sleep 0.1; done
done
