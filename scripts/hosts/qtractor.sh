#!/usr/bin/env bash
# The LV2 plugin in Qtractor (Debian's 0.9.31 has no VST3). Not part of CI: Qtractor needs
# a JACK server and the ALSA sequencer (/dev/snd/seq), which containers and CI machines
# lack, and it has no scripting interface, so the checks are a user's, listed below.
#
#   scripts/hosts/qtractor.sh [BUILD_FOLDER]      (default: build)
#
# Starts a JACK server with the dummy driver if none runs, and Qtractor with the built
# bundle on its LV2 path. Then, by hand:
#   1. Track > Add Track (audio), import a file (Files panel), open the track's plugin list
#      and add "vozareZOZA" (LV2).
#   2. The plugin's own editor opens (the same window as everywhere, meters moving while
#      playing); "Generic" in the plugin's context menu shows Qtractor's controls: choices as
#      spin boxes with the choice's name beside them, switches as check boxes, every value at its default
#      (freq 1000, Filter quality 0.7, LFO freq. 1), no preset with an empty name.
#   3. Set "Bit quality" to 4 and "Dry/Wet" to 1: the track sounds crushed; save the session,
#      reopen it: the values and the sound are back.
# Needs: apt-get install qtractor jackd2, and the snd-seq kernel module on the machine.
set -euo pipefail

build=$(realpath "${1:-build}")
[ -f "$build/lv2/vozareZOZA.lv2/manifest.ttl" ] || { echo "qtractor.sh: no LV2 bundle in $build/lv2 (build first)" >&2; exit 1; }
command -v qtractor > /dev/null || { echo "qtractor.sh: qtractor not found (apt-get install qtractor)" >&2; exit 1; }
[ -e /dev/snd/seq ] || { echo "qtractor.sh: no ALSA sequencer (/dev/snd/seq): Qtractor's engine will not start here (modprobe snd-seq on a real machine)" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "qtractor.sh: Qtractor needs a display" >&2; exit 1; }

if ! jack_lsp > /dev/null 2>&1; then
    echo "qtractor.sh: starting a JACK server with the dummy driver"
    jackd --no-realtime -d dummy -r 48000 -p 256 > /dev/null 2>&1 &
    trap 'kill $!' EXIT
    sleep 1
fi

LV2_PATH="$build/lv2:${LV2_PATH:-/usr/lib/lv2}" qtractor
