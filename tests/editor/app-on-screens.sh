#!/usr/bin/env bash
# The application's window on screens of common sizes, each a virtual X server of its own:
# on 1366 x 768 and 1280 x 720 the window (title bar, frame, source bar and the input-muted
# notice included) lies wholly on the screen, its editor at the largest listed size that fits
# (75 %); on 1920 x 1080 at 100 %, as before. A size the state keeps (150 %) that does not
# fit opens at the size that does, and the state keeps 150 % until the user picks a size.
#
#   tests/editor/app-on-screens.sh APP RENDERER
set -euo pipefail
source "$(dirname "$0")/../../scripts/bounded.sh"
source "$(dirname "$0")/../../scripts/virtual-screen.sh"
settings_tool="$(dirname "$0")/../../scripts/app-settings.py"

app=$1 render=$2
work=$(mktemp -d)
xvfb="" appPid=""
cleanup() {
    [ -n "$appPid" ] && kill -KILL "$appPid" 2> /dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The editor's layout at 100 %, and its size at a scale in percent (as the editor rounds).
layout_width=750 layout_height=770
size_at() { echo $(( (layout_width * $1 + 50) / 100 )) $(( (layout_height * $1 + 50) / 100 )); }

start_screen() {
    start_virtual_screen "$1" "$2" "$work/xvfb.log"
}

stop_screen() {
    stop_virtual_screen
}

# Starts the application in the home folder and sets "geometry" to its window's "x y width
# height" once it has stayed the same for half a second (it may first show, then fit itself).
start_app() {
    HOME=$1 timeout --kill-after=10 120 "$app" > "$work/app.log" 2>&1 &
    appPid=$!
    local last="" same=0 window
    geometry=""
    for _ in $(seq 300); do
        window=$(bounded 5 xdotool search --name '^vozareZOZA$' 2> /dev/null | head -1) || true
        if [ -n "$window" ]; then
            geometry=$(bounded 5 xdotool getwindowgeometry "$window" 2> /dev/null \
                       | sed -n 's/.*Position: \(-\?[0-9]*\),\(-\?[0-9]*\).*/\1 \2/p; s/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' | tr '\n' ' ') || true
            if [ -n "$geometry" ] && [ "$geometry" = "$last" ]; then
                same=$((same + 1))
                [ "$same" -ge 5 ] && return 0
            else
                same=0 last=$geometry
            fi
        fi
        sleep 0.1
    done
    echo "app-on-screens: no settled window of the application within 30 s" >&2
    cat "$work/app.log" >&2
    return 1
}

# Ends the application as a user's quit does (it saves its state), within a limit.
quit_app() {
    kill -INT "$appPid"
    for _ in $(seq 200); do kill -0 "$appPid" 2> /dev/null || break; sleep 0.1; done
    if kill -0 "$appPid" 2> /dev/null; then
        echo "app-on-screens: the application did not quit within 20 s of SIGINT; killed" >&2
        kill -KILL "$appPid"
    fi
    wait "$appPid" 2> /dev/null || true
    appPid=""
}

bounded 60 "$render" --save-preset "$work/state.bin" > /dev/null

# At 1920 x 1080 the window is the editor at 100 % with the window's own parts around it:
# its frame and title bar, the source bar, and while the input plays the notice that it is
# muted.
declare -A extra_width extra_height
start_screen 1920 1080
for start in first kept; do
    home="$work/home-large-$start"
    mkdir -p "$home/.config"
    [ "$start" = kept ] && python3 "$settings_tool" write "$work/state.bin" > "$home/.config/vozareZOZA.settings"
    start_app "$home"
    read -r x y width height <<< "$geometry"
    quit_app
    read -r editor_width editor_height < <(size_at 100)
    extra_width[$start]=$((width - editor_width)) extra_height[$start]=$((height - editor_height))
    echo "1920 x 1080, $start start: window $width x $height at $x,$y (the editor at 100 % and ${extra_width[$start]} x ${extra_height[$start]} of the window's own)"
    [ "${extra_width[$start]}" -ge 0 ] && [ "${extra_width[$start]}" -lt 40 ] && [ "${extra_height[$start]}" -ge 0 ] && [ "${extra_height[$start]}" -lt 160 ] \
        || fail "at 1920 x 1080 the window ($width x $height) does not hold the editor at 100 %"
done
stop_screen

check_on_screen() {
    local screen_width=$1 screen_height=$2 start=$3 percent=$4
    read -r x y width height <<< "$geometry"
    read -r editor_width editor_height < <(size_at "$percent")
    echo "$screen_width x $screen_height, $start start: window $width x $height at $x,$y"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le "$screen_width" ] && [ $((y + height)) -le "$screen_height" ] \
        || fail "at $screen_width x $screen_height the window ($width x $height at $x,$y) is not wholly on the screen"
    [ "$width" -eq $((editor_width + extra_width[$start])) ] && [ "$height" -eq $((editor_height + extra_height[$start])) ] \
        || fail "at $screen_width x $screen_height the editor is not at $percent % (window $width x $height)"
}

for screen in "1366 768" "1280 720"; do
    read -r screen_width screen_height <<< "$screen"
    start_screen "$screen_width" "$screen_height"

    # A first start: no settings at all.
    mkdir -p "$work/home-$screen_width"
    start_app "$work/home-$screen_width"
    check_on_screen "$screen_width" "$screen_height" first 75
    quit_app

    # A state that keeps 150 %: shown at what fits, kept as it was.
    home="$work/home-$screen_width-kept"
    mkdir -p "$home/.config"
    python3 "$settings_tool" write "$work/state.bin" 150 > "$home/.config/vozareZOZA.settings"
    start_app "$home"
    check_on_screen "$screen_width" "$screen_height" kept 75
    quit_app
    kept=$(python3 "$settings_tool" scale "$home/.config/vozareZOZA.settings")
    [ "$kept" = 150 ] || fail "at $screen_width x $screen_height the state keeps $kept % after the application showed 75 %, not the 150 % it had"
    stop_screen
done

[ "$failures" -eq 0 ] || exit 1
echo "app-on-screens: passed"
