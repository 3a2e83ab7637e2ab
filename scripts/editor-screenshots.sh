#!/usr/bin/env bash
# Screenshots of the standalone application's editor at given sizes, under a virtual X
# server of its own:
#
#   scripts/editor-screenshots.sh OUTDIR [PERCENT...]      (default: 75 100 150 200)
#
# Each size is set as a user leaves it: in the state the application keeps in its settings
# file (a home folder of its own per run). OUTDIR gets editor-PERCENT.png, the editor alone,
# cut out of the window. Needs a build (build/) and Xvfb, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

out=${1:?usage: $0 OUTDIR [PERCENT...]}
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

# A display number of the server's own choosing, free on this machine.
# Each program runs under a time limit, so no wait below can hang.
timeout --kill-after=10 900 Xvfb -displayfd 3 -screen 0 3400x2400x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "$0: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

bounded 60 "$render" --save-preset "$work/state.bin" > /dev/null

for percent in "${percents[@]}"; do
    home="$work/home-$percent"
    mkdir -p "$home/.config"

    # The state with the editor's size added, in the settings file as the framework keeps it.
    python3 scripts/app-settings.py write "$work/state.bin" "$percent" > "$home/.config/vozareZOZA.settings"

    HOME=$home timeout --kill-after=10 120 "$app" > "$work/app-$percent.log" 2>&1 &
    appPid=$!

    # The editor's size at this scale, and the window once it holds it.
    width=$(( (750 * percent + 50) / 100 )) height=$(( (770 * percent + 50) / 100 ))
    window=""
    for _ in $(seq 300); do
        window=$(bounded 5 xdotool search --name '^vozareZOZA$' 2> /dev/null | head -1) || true
        if [ -n "$window" ]; then
            geometry=$(bounded 5 xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
            [ "${geometry%x*}" -ge "$width" ] 2> /dev/null && break
        fi
        sleep 0.1
    done
    [ -n "$window" ] && [ "${geometry%x*}" -ge "$width" ] 2> /dev/null \
        || { echo "$0: no window of the editor's width at $percent % within 30 s" >&2; cat "$work/app-$percent.log" >&2; exit 1; }

    # The editor sits inside the window's frame, as wide on every side, below its title bar;
    # the shot is taken once the editor has painted (an empty window is black).
    painted=0
    for _ in $(seq 100); do
        bounded 30 import -window "$window" "$work/window.png"
        read -r windowWidth windowHeight < <(identify -format '%w %h\n' "$work/window.png")
        frame=$(( (windowWidth - width) / 2 ))
        convert "$work/window.png" -crop "${width}x${height}+${frame}+$((windowHeight - height - frame))" +repage \
                "$out/editor-$percent.png"
        mean=$(convert "$out/editor-$percent.png" -format '%[fx:int(mean*1000)]' info:)
        [ "$mean" -gt 20 ] && { painted=1; break; }
        sleep 0.2
    done
    [ "$painted" = 1 ] || { echo "$0: the editor never painted at $percent %" >&2; exit 1; }
    echo "$out/editor-$percent.png: ${width} x ${height} (window ${windowWidth} x ${windowHeight})"

    kill "$appPid"; wait "$appPid" 2> /dev/null || true; appPid=""
done
