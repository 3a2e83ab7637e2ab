#!/usr/bin/env bash
# Screenshots of the standalone application's whole window, source bar and editor, used as
# a user does: on a JACK server without hardware (scripts/jack-record.sh), under a virtual X
# server of its own, with the mouse and the keyboard.
#
#   scripts/app-screenshots.sh [--no-export] OUTDIR [PERCENT...]   (default sizes: 100 150)
#
# OUTDIR gets app-PERCENT.png: the demo loop as the source, Play clicked, taken once the
# meters and the analyser show it playing; source-bar.png, the bar alone at 100 %; and
# app-export.png: a long file as the source, Export... clicked, its first format chosen and
# the file dialog's default name saved with Return, taken while the progress bar shows
# (not with --no-export).
# Needs a build (build/), Xvfb, xdotool, ImageMagick, JACK and sox.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh
source scripts/virtual-screen.sh

export_too=1
if [ "${1:-}" = --no-export ]; then
    export_too=0
    shift
fi
out=${1:?usage: $0 [--no-export] OUTDIR [PERCENT...]}
shift
percents=("$@")
[ ${#percents[@]} -gt 0 ] || percents=(100 150)

app=build/vozareZOZA_artefacts/Release/Standalone/vozareZOZA
render=build/vozarezoza-render
for f in "$app" "$render"; do [ -x "$f" ] || { echo "$0: $f is missing: build first" >&2; exit 1; }; done

mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
xvfb="" appPid=""
cleanup() {
    [ -n "$appPid" ] && kill "$appPid" 2> /dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start_virtual_screen 1920 1440 "$work/xvfb.log"
bounded 60 "$render" --save-preset "$work/state.bin" > /dev/null
head -c $((48000 * 8 * 30)) /dev/zero > "$work/silence.f32"

# The bar's height, and where its buttons are in it (its layout: two rows in 6 px margins).
bar_height=64
pixels() { convert "$1" -crop "$2" +repage -fx "$3" -format '%[fx:int(mean*w*h)]' info:; }

# Starts the app at a size with a source, as a user left them, and sets window, frame,
# bar_top and window_width once the window holds the editor at that size.
start_app() {
    local percent=$1 source=$2
    local home="$work/home-$percent-${source##*/}"
    mkdir -p "$home/.config"
    python3 scripts/app-settings.py write "$work/state.bin" "$percent" --jack --source "$source" > "$home/.config/vozareZOZA.settings"
    timeout --kill-after=10 300 bash scripts/jack-record.sh "$work/silence.f32" "$work/recorded.f32" 30 vozareZOZA in_1,in_2 out_1,out_2 \
        -- env HOME="$home" "$app" > "$work/app.log" 2>&1 &
    appPid=$!
    editor_width=$(( (750 * percent + 50) / 100 )) editor_height=$(( (770 * percent + 50) / 100 ))
    wait_for_app_window "$editor_width" || { cat "$work/app.log" >&2; exit 1; }
    # Once the editor has painted (an empty window is black) it takes clicks.
    for _ in $(seq 100); do
        bounded 30 import -window "$window" "$work/window.png"
        [ "$(convert "$work/window.png" -format '%[fx:int(mean*1000)]' info:)" -gt 20 ] && break
        sleep 0.2
    done
    sleep 1
    read -r window_width window_height < <(identify -format '%w %h\n' "$work/window.png")
    frame=$(( (window_width - editor_width) / 2 ))
    bar_top=$(( window_height - frame - editor_height - bar_height ))
}

# The app first (jack-record, ended, would leave it running), then its recording.
stop_app() {
    local pid
    pid=$(bounded 5 xdotool getwindowpid "$window" 2> /dev/null) || true
    [ -n "$pid" ] && kill "$pid" 2> /dev/null
    for _ in $(seq 100); do [ -n "$pid" ] && kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill "$appPid" 2> /dev/null; wait "$appPid" 2> /dev/null || true; appPid=""
}

click() { bounded 10 xdotool mousemove --window "$window" "$1" "$2" click 1; }

for percent in "${percents[@]}"; do
    start_app "$percent" demo
    click $(( frame + 6 + 35 )) $(( bar_top + 4 + 28 + 2 + 12 ))   # Play

    # Playing shows in the analyser and the meters (the layout at 100 %: the analyser's
    # spectrum at 180,100, the gain meters' bars at 40,100).
    analyser=$(awk -v p="$percent" -v x="$frame" -v y=$(( bar_top + bar_height )) 'BEGIN { printf "%dx%d+%d+%d", 390*p/100, 88*p/100, x+180*p/100, y+100*p/100 }')
    meters=$(awk -v p="$percent" -v x="$frame" -v y=$(( bar_top + bar_height )) 'BEGIN { printf "%dx%d+%d+%d", 90*p/100, 150*p/100, x+40*p/100, y+100*p/100 }')
    shown=0 spectrum=0 bars=0
    for _ in $(seq 100); do
        bounded 30 import -window "$window" "$out/app-$percent.png"
        spectrum=$(pixels "$out/app-$percent.png" "$analyser" 'r>0.75 && g>0.35 && g<0.75 && b<0.35 ? 1 : 0')
        bars=$(pixels "$out/app-$percent.png" "$meters" 'g>0.45 && g>r && b<0.4 ? 1 : 0')
        [ "$spectrum" -gt 20 ] && [ "$bars" -gt 100 ] && { shown=1; break; }
        sleep 0.2
    done
    [ "$shown" = 1 ] || { echo "$0: the demo loop never showed playing at $percent % (spectrum $spectrum, meters $bars pixels)" >&2; cat "$work/app.log" >&2; exit 1; }
    echo "$out/app-$percent.png: ${window_width} x ${window_height}, the demo loop playing"

    if [ "$percent" = 100 ]; then
        convert "$out/app-$percent.png" -crop "${editor_width}x${bar_height}+${frame}+${bar_top}" +repage "$out/source-bar.png"
        echo "$out/source-bar.png"
    fi
    stop_app
done

[ "$export_too" = 1 ] || exit 0

# An export under way: a file long enough to take some seconds.
bounded 120 sox -V1 -n -r 48000 -c 2 -b 24 "$work/long take.wav" synth 1800 pinknoise gain -12
start_app 100 "$work/long take.wav"
click $(( frame + editor_width - 6 - 45 )) $(( bar_top + 4 + 2 + 12 ))   # Export...
menu=""
for _ in $(seq 50); do
    menu=$(bounded 5 xdotool search --onlyvisible --name '^menu$' 2> /dev/null | head -1) || true
    [ -n "$menu" ] && break
    sleep 0.1
done
[ -n "$menu" ] || { echo "$0: no menu after Export..." >&2; exit 1; }
bounded 10 xdotool key Down Return
dialog=""
for _ in $(seq 100); do
    dialog=$(bounded 5 xdotool search --name '^Export to$' 2> /dev/null | head -1) || true
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || { echo "$0: no file dialog after Export..." >&2; exit 1; }
sleep 0.5
bounded 10 xdotool key Return
shown=0 fill=0
for _ in $(seq 150); do
    if ! bounded 5 xdotool search --onlyvisible --name '^Export to$' > /dev/null 2>&1; then
        bounded 30 import -window "$window" "$out/app-export.png"
        # The progress, in place of Sidechain... and Export..., filled in orange past its start.
        fill=$(pixels "$out/app-export.png" "200x20+$(( frame + editor_width - 6 - 300 ))+$(( bar_top + 8 ))" 'r>0.75 && g>0.45 && g<0.75 && b<0.35 ? 1 : 0')
        [ "$fill" -gt 600 ] && { shown=1; break; }
    fi
    sleep 0.1
done
[ "$shown" = 1 ] || { echo "$0: no progress bar filling after the dialog's Save ($fill pixels)" >&2; cat "$work/app.log" >&2; exit 1; }
echo "$out/app-export.png: an export under way"
stop_app
