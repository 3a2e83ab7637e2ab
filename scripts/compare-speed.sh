#!/usr/bin/env bash
# Speed side by side, in one run: this tree against another revision (default: the last
# commit before the speed work), and the renderer against two peers on the same file.
#
#   scripts/compare-speed.sh [REVISION]
#
# Builds REVISION in its own folder (build-compare/), makes a 60 s stereo 48 kHz float WAV,
# then runs both benchmarks alternately and hyperfine over whole processes. Outputs are
# removed before every run, so each run writes a new file. Ratios are what counts: these
# machines are shared and their absolute times vary.
set -euo pipefail
cd "$(dirname "$0")/.."

revision=${1:-676632a}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

for tool in hyperfine sox ffmpeg lv2file; do
    command -v "$tool" > /dev/null || { echo "compare-speed: needs $tool (apt-get install hyperfine sox ffmpeg lv2file calf-plugins)"; exit 1; }
done

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)" --target vozarezoza_bench vozarezoza-render > /dev/null

other=build-compare/source
if [ ! -d "$other" ]; then
    mkdir -p build-compare
    git worktree add --detach "$other" "$revision" > /dev/null
fi
git -C "$other" checkout -q --detach "$revision"
cmake -S "$other" -B build-compare/build -DCMAKE_BUILD_TYPE=Release -DVOZ_BUILD_PLUGIN=OFF > /dev/null
cmake --build build-compare/build -j"$(nproc)" --target vozarezoza_bench vozarezoza-render > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/long.wav" synth 60 sine 220 sine 330 gain -6

echo "== processBlock, x_realtime (seconds of 48 kHz stereo per second), alternating runs"
for round in 1 2 3; do
    for side in build-compare/build build; do
        printf '%-22s' "$side:"
        "$side/vozarezoza_bench" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null \
            | awk -F, '/Patch|Option|Hz|Hold|Curve|dither|jitter/ { printf "  %s %.0f", $1, $NF } END { print "" }'
    done
done

new=build/vozarezoza-render
old=build-compare/build/vozarezoza-render
full=(--seed 7 --set bits=8 --set Rate=8 --set filter_active=1 --set "filter type=2" --set "pre / post=1"
      --set quality=4 --set frequency=1500 --set rate1=0.7 --set amount1=6 --set waveform1=1 --set rate2=3
      --set amount2=20 --set waveform2=4 --set rate3=0.25 --set amount3=4000 --set waveform3=0)
converter=(--seed 7 --set bits=8 --set rate_unit=1 --set rate_hz=12000 --set antialias=1 --set curve=1 --set dither=1
           --set jitter=50)
quote() { printf '%q ' "$@"; }

echo "== whole process, 60 s stereo 48 kHz float WAV"
hyperfine -N -w 2 -r 21 --export-json "$work/renders.json" --prepare "rm -f $work/o.wav" \
    -n "default, before" "$(quote "$old" --quiet "$work/long.wav" "$work/o.wav")" \
    -n "default, now" "$(quote "$new" --quiet "$work/long.wav" "$work/o.wav")" \
    -n "crushed, before" "$(quote "$old" --quiet --set bits=8 --set Rate=4 "$work/long.wav" "$work/o.wav")" \
    -n "crushed, now" "$(quote "$new" --quiet --set bits=8 --set Rate=4 "$work/long.wav" "$work/o.wav")" \
    -n "full, before" "$(quote "$old" --quiet "${full[@]}" "$work/long.wav" "$work/o.wav")" \
    -n "full, now" "$(quote "$new" --quiet "${full[@]}" "$work/long.wav" "$work/o.wav")" \
    -n "every converter option, now" "$(quote "$new" --quiet "${converter[@]}" "$work/long.wav" "$work/o.wav")" \
    -n "ffmpeg acrusher 8 bits, 4 samples" "ffmpeg -loglevel error -y -i $work/long.wav -af acrusher=bits=8:samples=4 -c:a pcm_f32le $work/o.wav" \
    -n "lv2file Calf Crusher 8 bits, 4 samples" "lv2file -i $work/long.wav -o $work/o.wav -p bits:8 -p samples:4 --ignore-clipping http://calf.sourceforge.net/plugins/Crusher" \
    -n "sox copy (I/O floor)" "sox $work/long.wav $work/o.wav"

echo "== median ratios (before / now, peers / crushed now)"
python3 - "$work/renders.json" <<'PY'
import json, sys
runs = { r["command"]: r["median"] for r in json.load (open (sys.argv[1]))["results"] }
for patch in ("default", "crushed", "full"):
    print (f"{patch:8s} {runs[patch + ', before'] / runs[patch + ', now']:.2f}x faster than before")
print (f"every converter option costs {runs['every converter option, now'] / runs['default, now']:.2f}x the default patch")
for peer in ("ffmpeg acrusher 8 bits, 4 samples", "lv2file Calf Crusher 8 bits, 4 samples"):
    print (f"crushed  {runs[peer] / runs['crushed, now']:.2f}x faster than {peer}")
PY
