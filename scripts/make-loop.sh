#!/usr/bin/env bash
# A four-second musical loop, made with sox: two bars at 120 BPM in A minor (Am, F, C, G),
# with a kick on every beat, a hi-hat between, a plucked bass on the roots and plucked
# chords. Stereo, 48 kHz, 24 bits, peaks at about -3 dBFS. The manual's preset clips and
# its screenshots with audio flowing are made from it.
#
#   scripts/make-loop.sh OUTPUT.wav
set -euo pipefail
source "$(dirname "$0")/bounded.sh"

out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
s() { bounded 60 sox -V1 "$@"; }
f="-r 48000 -c 1 -b 24"

# A beat (half a second): the kick at its start, the hi-hat on its off-beat.
s -n $f "$work/kick.wav" synth 0.5 sine 140:42 fade q 0 0.5 0.38 gain -4
s -n $f "$work/hat.wav" synth 0.06 whitenoise highpass 7000 fade q 0 0.06 0.05 pad 0.25 0.19 gain -14
s -m "$work/kick.wav" "$work/hat.wav" "$work/beat.wav"
s "$work/beat.wav" "$work/drums.wav" repeat 7

# A second of each chord, its root an octave and more below as the bass.
i=0
for chord in "A3 C4 E4 A1" "F3 A3 C4 F1" "C4 E4 G4 C2" "G3 B3 D4 G1"; do
    read -r a b c root <<< "$chord"
    i=$((i + 1))
    s -n $f "$work/chord-$i.wav" synth 1 pluck "$a" pluck "$b" pluck "$c" remix - gain -10
    s -n $f "$work/bass-$i.wav" synth 0.5 pluck "$root" gain -6 repeat 1
done
s "$work"/chord-{1,2,3,4}.wav "$work/chords.wav"
s "$work"/bass-{1,2,3,4}.wav "$work/bass.wav"

s -m "$work/drums.wav" "$work/chords.wav" "$work/bass.wav" "$work/mono.wav" trim 0 4
s "$work/mono.wav" -c 2 -b 24 "$out" remix 1 1 norm -3
