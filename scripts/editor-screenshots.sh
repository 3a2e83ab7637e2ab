#!/usr/bin/env bash
# Screenshots of the standalone application's editor at given sizes, under a virtual X
# server of its own:
#
#   scripts/editor-screenshots.sh [--playing AUDIO] [--page follower|width] OUTDIR [PERCENT...]
#                                                             (default sizes: 75 100 150 200)
#
# Each size is set as a user leaves it: in the state the application keeps in its settings
# file (a home folder of its own per run). OUTDIR gets editor-PERCENT.png, the editor alone,
# cut out of the window. With --playing the application runs on a JACK server without
# hardware (scripts/jack-record.sh) with the audio file (stereo, 48 kHz) playing into it, and
# the shot is taken once the meters and the analyser show it, as the editor looks in use.
# With --page follower (or width) the strip below shows that page (its tab clicked), and the
# shots are named editor-follower-PERCENT.png (editor-width-PERCENT.png).
# Needs a build (build/) and Xvfb, xdotool and ImageMagick, and for --playing JACK and sox.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh
source scripts/virtual-screen.sh

playing=""
if [ "${1:-}" = --playing ]; then
    playing=$(realpath "${2:?usage: $0 [--playing AUDIO] OUTDIR [PERCENT...]}")
    shift 2
fi
page=""
if [ "${1:-}" = --page ]; then
    page=${2:?usage: $0 [--playing AUDIO] [--page follower|width] OUTDIR [PERCENT...]}
    case "$page" in
        follower) tabX=160 ;;
        width) tabX=254 ;;
        *) echo "$0: the pages to choose are follower and width" >&2; exit 2 ;;
    esac
    shift 2
fi
out=${1:?usage: $0 [--playing AUDIO] [--page follower|width] OUTDIR [PERCENT...]}
shift
percents=("$@")
[ ${#percents[@]} -gt 0 ] || percents=(75 100 150 200)

app=build/vozareZOZA_artefacts/Release/Standalone/vozareZOZA
render=build/vozarezoza-render
for f in "$app" "$render"; do [ -x "$f" ] || { echo "$0: $f is missing: build first" >&2; exit 1; }; done

mkdir -p "$out"
work=$(mktemp -d)
xvfb="" appPid=""
cleanup() {
    [ -n "$appPid" ] && kill "$appPid" 2> /dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start_virtual_screen 3400 2400 "$work/xvfb.log"

bounded 60 "$render" --save-preset "$work/state.bin" > /dev/null

# The audio to play, as raw interleaved float for jack-stdin, long enough for any wait below.
if [ -n "$playing" ]; then
    bounded 60 sox -V1 "$playing" -t f32 -r 48000 -c 2 "$work/playing.f32" repeat 5
fi

# Where audio shows, in the layout at 100 %: the analyser's spectrum (orange, above its
# floor) and the gain meters' bars (green).
analyser="390x88+180+100" meters="90x150+40+100"
scaled() { awk -v g="$1" -v p="$2" 'BEGIN { split(g, a, /[x+]/); printf "%dx%d+%d+%d", a[1]*p/100, a[2]*p/100, a[3]*p/100, a[4]*p/100 }'; }
pixels() { convert "$1" -crop "$2" +repage -fx "$3" -format '%[fx:int(mean*w*h)]' info:; }

for percent in "${percents[@]}"; do
    home="$work/home-$percent"
    mkdir -p "$home/.config"

    # The state with the editor's size added, in the settings file as the framework keeps it.
    if [ -n "$playing" ]; then
        python3 scripts/app-settings.py write "$work/state.bin" "$percent" --jack > "$home/.config/vozareZOZA.settings"
        timeout --kill-after=10 120 bash scripts/jack-record.sh "$work/playing.f32" "$work/recorded.f32" 20 vozareZOZA in_1,in_2 out_1,out_2 \
            -- env HOME="$home" "$app" > "$work/app-$percent.log" 2>&1 &
    else
        python3 scripts/app-settings.py write "$work/state.bin" "$percent" > "$home/.config/vozareZOZA.settings"
        HOME=$home timeout --kill-after=10 120 "$app" > "$work/app-$percent.log" 2>&1 &
    fi
    appPid=$!

    # The editor's size at this scale, and the window once it holds it.
    width=$(( (750 * percent + 50) / 100 )) height=$(( (770 * percent + 50) / 100 ))
    wait_for_app_window "$width" || { cat "$work/app-$percent.log" >&2; exit 1; }

    # The page's tab, in the strip's top left corner (in the layout at 100 %: the follower's
    # at 160, 661, the width's at 254, 661).
    if [ -n "$page" ]; then
        bounded 30 import -window "$window" "$work/window.png"
        read -r windowWidth windowHeight < <(identify -format '%w %h\n' "$work/window.png")
        frame=$(( (windowWidth - width) / 2 ))
        bounded 10 xdotool mousemove --window "$window" $(( frame + tabX * percent / 100 )) $(( windowHeight - height - frame + 661 * percent / 100 )) click 1
    fi

    # The editor sits inside the window's frame, as wide on every side, below its title bar;
    # the shot is taken once the editor has painted (an empty window is black), and with
    # audio playing, once the analyser and the meters show it (idle, they show none).
    painted=0 spectrum=0 bars=0
    for _ in $(seq 100); do
        bounded 30 import -window "$window" "$work/window.png"
        read -r windowWidth windowHeight < <(identify -format '%w %h\n' "$work/window.png")
        frame=$(( (windowWidth - width) / 2 ))
        shot="$out/editor-${page:+$page-}$percent.png"
        convert "$work/window.png" -crop "${width}x${height}+${frame}+$((windowHeight - height - frame))" +repage "$shot"
        mean=$(convert "$shot" -format '%[fx:int(mean*1000)]' info:)
        if [ -n "$playing" ]; then
            spectrum=$(pixels "$shot" "$(scaled "$analyser" "$percent")" 'r>0.75 && g>0.35 && g<0.75 && b<0.35 ? 1 : 0')
            bars=$(pixels "$shot" "$(scaled "$meters" "$percent")" 'g>0.45 && g>r && b<0.4 ? 1 : 0')
        fi
        [ "$mean" -gt 20 ] && { [ -z "$playing" ] || { [ "$spectrum" -gt 20 ] && [ "$bars" -gt 100 ]; }; } && { painted=1; break; }
        sleep 0.2
    done
    [ "$painted" = 1 ] || { echo "$0: the editor never painted${playing:+ the audio} at $percent % (spectrum $spectrum, meter $bars pixels)" >&2; cat "$work/app-$percent.log" >&2; exit 1; }
    echo "$shot: ${width} x ${height} (window ${windowWidth} x ${windowHeight})"

    kill "$appPid"; wait "$appPid" 2> /dev/null || true; appPid=""
done
