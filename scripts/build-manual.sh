#!/usr/bin/env bash
# Builds the manual (HTML) from docs/ and from the build itself:
#
#   scripts/build-manual.sh [BUILD] [OUTDIR]          (default: build build/manual)
#
# The pages are written in Markdown (docs/*.md) and turned into HTML by pandoc. Three
# parts are made fresh from the build, so they follow the program: the editor's
# screenshots (scripts/editor-screenshots.sh and, for the source bar, scripts/app-screenshots.sh,
# under a virtual display, with audio playing
# through the application on a JACK server without hardware), the parameter
# reference (from the renderer's --list-params, the parameter layout itself) and the preset
# gallery (spectrograms of one test sweep and clips of one musical loop, Ogg Vorbis, rendered
# through every factory preset by the renderer). Needs pandoc, sox and what the screenshots
# need.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/manual}")
render="$build/vozarezoza-render"
[ -x "$render" ] || { echo "build-manual: $render is missing: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out/images/presets"
cp docs/*.md "$work/"
cp docs/images/* "$out/images/"
cp docs/manual.css "$out/"

# A four-second musical loop (scripts/make-loop.sh): the editor's screenshots show it
# playing, and the preset gallery has it through every preset.
bash scripts/make-loop.sh "$work/loop.wav"

# 1. The editor, at 100 % for the tour, as it looks in use: the loop playing through it.
bash scripts/editor-screenshots.sh --playing "$work/loop.wav" "$out/images" 100 > /dev/null
# and the follower's page in the strip below, for the follower's own page.
bash scripts/editor-screenshots.sh --playing "$work/loop.wav" --page follower "$out/images" 100 > /dev/null
bash scripts/editor-screenshots.sh --playing "$work/loop.wav" --page width "$out/images" 100 > /dev/null
# and the application's source bar, the demo loop playing.
bash scripts/app-screenshots.sh --no-export "$work/app" 100 > /dev/null
cp "$work/app/source-bar.png" "$out/images/"

# 2. The parameter reference, from the renderer's table of the parameters.
bounded 60 "$render" --list-params > "$work/parameters.tsv"
python3 - "$work/parameters.tsv" > "$work/parameters.md" <<'PY'
import sys
rows = [line.rstrip('\n').split('\t') for line in open(sys.argv[1], encoding='utf-8')]
header, rows = rows[0], rows[1:]
col = {name: i for i, name in enumerate(header)}
def cell(text): return text.replace('|', '\\|')
print('---\ntitle: Parameter reference\n---\n')
print('Every parameter, as the plugins show it to hosts and as the renderer sets it '
      '(`vozarezoza-render --set IDENTIFIER=VALUE`). Values are in the parameter\'s own units; '
      'a choice is set by its number, a switch by 0 or 1. This page is made from the program\'s '
      'own parameter list (`vozarezoza-render --list-params`).\n')
print('| Identifier | Name in hosts | Range | Default | What it does |')
print('|---|---|---|---|---|')
for r in rows:
    kind = r[col['kind']]
    if kind == 'choice':
        span = r[col['choices']]
    elif kind == 'switch':
        span = '0 (off) or 1 (on)'
    else:
        span = '%s to %s, in steps of %s' % (r[col['minimum']], r[col['maximum']], r[col['step']])
    print('| `%s` | %s | %s | %s | %s |' % (cell(r[col['identifier']]), cell(r[col['name']]), cell(span),
                                          cell(r[col['default']]), cell(r[col['description']])))
PY

# 3. The preset gallery: a two-second sweep from 40 Hz to 16 kHz, which shows the steps the
# crusher adds and the aliases the hold folds back as lines across the picture, and a
# four-second musical loop to listen to, each through every preset.
mkdir -p "$out/audio"
bounded 60 sox -n -r 48000 -c 2 -b 24 "$work/sweep.wav" synth 2 sine 40/16000 gain -6
spectrogram() { bounded 60 sox -V1 "$1" -n remix 1 spectrogram -x 380 -y 160 -z 90 -c "" -t "$2" -o "$3"; }
clip() { bounded 60 sox -V1 "$1" -C 4 "$2"; }
spectrogram "$work/sweep.wav" "Dry sweep" "$out/images/presets/dry.png"
clip "$work/loop.wav" "$out/audio/dry.ogg"
{
    echo -e "---\ntitle: Presets\n---\n"
    cat docs/parts/presets-intro.md
    echo -e "\n## Gallery\n"
    echo "The same two-second sine sweep (40 Hz to 16 kHz) through every factory preset, rendered by"
    echo "\`vozarezoza-render\`. Time runs left to right, frequency bottom to top, level from dark to"
    echo "bright. A clean effect leaves one rising line; the bit depth adds its harmonics and a noise"
    echo "floor; the hold folds everything above its half rate back as lines that fall while the sweep"
    echo "rises. Beside each picture, a four-second loop (drums, bass and chords) through the same"
    echo "preset, to listen to. Presets with sample & hold or jitter draw random values: these were"
    echo "rendered with \`--seed 1\`; presets that follow a sidechain hear the same sweep or loop on it"
    echo "(\`--sidechain\`)."
    echo
    echo '<div class="gallery-dry">'
    echo '<img src="images/presets/dry.png" alt="The dry sweep: one rising line">'
    echo '<p><b>Dry</b>, as it goes in:<br><audio controls preload="metadata" src="audio/dry.ogg">The dry loop</audio></p>'
    echo '</div>'
    echo
    echo '<table class="gallery">'
    echo '<tr><th>Preset</th><th>The sweep through it</th><th>The loop through it</th></tr>'
} > "$work/presets.md"
bounded 60 "$render" --list-presets | tail -n +2 > "$work/presets.tsv"
index=0
while IFS=$'\t' read -r category name; do
    index=$((index + 1))
    picture=$(printf "preset-%02d.png" "$index")
    sound=$(printf "preset-%02d.ogg" "$index")
    bounded 120 "$render" --quiet --seed 1 --preset "$name" --sidechain "$work/sweep.wav" "$work/sweep.wav" "$work/preset.wav"
    spectrogram "$work/preset.wav" "$name" "$out/images/presets/$picture"
    bounded 120 "$render" --quiet --seed 1 --preset "$name" --sidechain "$work/loop.wav" "$work/loop.wav" "$work/preset-loop.wav"
    clip "$work/preset-loop.wav" "$out/audio/$sound"
    echo "<tr><td><b>$name</b><br>$category</td>" \
         "<td><img src=\"images/presets/$picture\" alt=\"The sweep through $name\"></td>" \
         "<td><audio controls preload=\"metadata\" src=\"audio/$sound\">The loop through $name</audio></td></tr>" >> "$work/presets.md"
done < "$work/presets.tsv"
echo '</table>' >> "$work/presets.md"

# 4. The follower's page: a drum loop made with sox (a kick every 500 ms on a quiet pad),
# its peaks and the follower's level over it at two release times, as the follower itself
# works them out.
bounded 60 sox -n -r 48000 -c 1 "$work/kicks.wav" synth 0.5 sine 150:45 fade l 0 0.3 0.28 gain -1 repeat 7 pad 0.25 0
bounded 60 sox -n -r 48000 -c 1 "$work/pad.wav" synth 4.25 sine 220 gain -30
bounded 60 sox -m "$work/pad.wav" "$work/kicks.wav" -c 2 "$work/drums.wav" trim 0 4
for release in 150 600; do
    bounded 60 "$build/vozarezoza-follower-levels" "$work/drums.wav" 5 "$release" > "$work/levels-$release.tsv"
done
python3 scripts/plot-follower.py "$out/images/follower-level.svg" \
    "Attack 5 ms, release 150 ms=$work/levels-150.tsv" "Attack 5 ms, release 600 ms=$work/levels-600.tsv"

# 5. The converter's page: the sweep at 6 bits with the bit depth's anti-aliasing off and on.
for depth in 0 1; do
    bounded 120 "$render" --quiet --set bits=6 --set drywet=1 --set antialias_depth=$depth "$work/sweep.wav" "$work/depth-$depth.wav"
done
spectrogram "$work/depth-0.wav" "6 bits, Anti-alias depth off" "$out/images/depth-off.png"
spectrogram "$work/depth-1.wav" "6 bits, Anti-alias depth on" "$out/images/depth-on.png"

for bias in 0 1; do
    bounded 120 "$render" --quiet --set bits=4 --set drywet=1 --set bias=$bias "$work/sweep.wav" "$work/bias-$bias.wav"
done
spectrogram "$work/bias-0.wav" "4 bits, Bias 0" "$out/images/bias-off.png"
spectrogram "$work/bias-1.wav" "4 bits, Bias +1" "$out/images/bias-on.png"

# 6. HTML: every page with the same navigation and style sheet.
for page in "$work"/*.md; do
    name=$(basename "$page" .md)
    bounded 60 pandoc --standalone --from markdown --to html5 --css manual.css --include-before-body docs/nav.html \
        --metadata lang=en --metadata pagetitle="vozareZOZA: $name" "$page" -o "$out/$name.html"
done

echo "build-manual: $(find "$out" -name '*.html' | wc -l) pages, $(du -sh "$out" | cut -f1) in $out"
