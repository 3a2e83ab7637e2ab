#!/usr/bin/env bash
# Ardour 7's graphical interface as a user meets it, on a virtual screen of 1920 x 1080 with a
# window manager (Xvfb, openbox): a session made by ardour7-lua with one bus holding the LV2
# and one the VST3, each fed by Ardour's sine generator; both editors opened from the mixer
# by double-clicking the plugin; a factory preset chosen from Ardour's preset menu (the LV2
# "AM Radio", the VST3 "Telephone") and one from the editor's own list; a knob moved by the
# mouse; the editor's size list set to 125, 100 and 75 % (150 % and up do not fit this
# screen and are greyed); saved, quit and reopened.
#
# Checks what the user sees and what Ardour keeps: the editors' preset names (read off the
# screen), Ardour's preset names and marks (its session file), the values in the saved
# session (the VST3's chunk, the LV2's state), and that every plugin window Ardour shows has
# exactly the editor's listed size plus Ardour's own tool bar above it.
#
#   scripts/hosts/ardour-gui.sh [BUILD_FOLDER] [RUNS]       (default: build, 1 run)
#
# Screenshots of each step are left in the folder it prints. Every wait is bounded; a step
# that does not happen in time fails the run and names the step.
# Needs: apt-get install ardour xvfb openbox xdotool x11-utils imagemagick tesseract-ocr
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bounded.sh"

build=$(realpath "${1:-build}")
runs=${2:-1}
for tool in ardour ardour7-lua Xvfb openbox xdotool xwininfo import tesseract; do
    command -v "$tool" > /dev/null || { echo "ardour-gui.sh: $tool not found (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -f "$build/lv2/vozareZOZA.lv2/manifest.ttl" ] || { echo "ardour-gui.sh: no LV2 bundle in $build/lv2 (build first)" >&2; exit 1; }

out=$(mktemp -d /tmp/ardour-gui.XXXXXX)
echo "ardour-gui.sh: screenshots and logs in $out"
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    pids=()
}
trap stop_all EXIT

fail() { echo "FAIL ($run_name): $*" >&2; shot "failure"; exit 1; }

# --- the screen --------------------------------------------------------------------------
start_screen() {
    Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp > "$out/display" 2> "$out/xvfb.log" &
    pids+=($!)
    local waited=0
    until [ -s "$out/display" ]; do
        sleep 0.1; waited=$((waited + 1))
        [ $waited -lt 100 ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
    done
    export DISPLAY=":$(head -1 "$out/display")"
    # Ardour's main window maximised, as a user keeps it; the plugins' windows where the
    # window manager places them.
    sed 's|<applications>|<applications><application class="Ardour" title="*Ardour"><maximized>true</maximized></application>|' \
        /etc/xdg/openbox/rc.xml > "$out/openbox.xml"
    openbox --config-file "$out/openbox.xml" > "$out/openbox.log" 2>&1 &
    pids+=($!)
}

shot() { import -window root "$out/$run_name-$1.png" 2> /dev/null || true; }

# Waits (at most the given seconds) for a window whose name matches; prints its id.
window() {
    local name=$1 limit=${2:-30} i=0 id
    while [ $i -lt $((limit * 10)) ]; do
        id=$(xdotool search --onlyvisible --name "$name" 2> /dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1; i=$((i + 1))
    done
    return 1
}

# A click as a hand makes it: the pointer rests on the spot first (a menu that has just
# opened takes a click only on an entry the pointer has been over).
click() {
    xdotool mousemove "$1" "$2"; sleep 0.3
    xdotool mousemove $(($1 + 1)) "$2"; sleep 0.3
    xdotool click 1; sleep "${3:-0.7}"
}
# Chooses an entry of a menu: a click opens it, and once its window shows (a loaded machine
# may take a while to draw it), a click on the entry; then waits for the menu to close. The
# menu is the new window that holds the entry's place: another one (a tooltip) is not.
visible_windows() { xdotool search --onlyvisible --maxdepth 1 '.*' 2> /dev/null | sort || true; }
holds_point() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1" 2> /dev/null)" || return 1
    [ -n "${WIDTH:-}" ] && [ "$2" -ge "$X" ] && [ "$2" -lt $((X + WIDTH)) ] && [ "$3" -ge "$Y" ] && [ "$3" -lt $((Y + HEIGHT)) ]
}
choose_in_menu() {
    local before menu="" i=0 candidate
    before=$(visible_windows)
    click "$1" "$2" 0.2
    while [ -z "$menu" ]; do
        for candidate in $(comm -13 <(echo "$before") <(visible_windows)); do
            holds_point "$candidate" "$3" "$4" && { menu=$candidate; break; }
        done
        [ -n "$menu" ] && break
        sleep 0.1; i=$((i + 1))
        [ $i -lt 100 ] || fail "no menu holding $3,$4 opened within 10 s of a click at $1,$2"
    done
    sleep 0.3
    click "$3" "$4" 0.2
    i=0
    while visible_windows | grep -qx "$menu" && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    sleep "${5:-1}"
}
double_click() { xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; sleep "${3:-1}"; }

# The editor inside a plugin window: the child window of a listed size. Prints
# "X Y WIDTH HEIGHT" of the editor on the screen, and the window's own size.
listed_sizes="563x578 750x770 938x963 1125x1155 1313x1348 1500x1540"
editor_area() {
    local win=$1 child geometry
    while read -r child geometry; do
        for size in $listed_sizes; do
            if [ "${geometry%%+*}" = "$size" ]; then
                local x y
                x=$(xwininfo -id "$child" | sed -n 's/.*Absolute upper-left X: *//p')
                y=$(xwininfo -id "$child" | sed -n 's/.*Absolute upper-left Y: *//p')
                echo "$x $y ${size%x*} ${size#*x}"
                return 0
            fi
        done
    done < <(xwininfo -tree -id "$win" | sed -n 's/^ *\(0x[0-9a-f]*\) .*: ([^)]*) *\([0-9]*x[0-9]*+[-0-9]*+[-0-9]*\) .*/\1 \2/p')
    return 1
}

# Reads text off the screen: the area (WIDTHxHEIGHT+X+Y) of the last screenshot, enlarged.
read_text() {
    convert "$out/$run_name-$1.png" -crop "$2" +repage -resize 400% -colorspace gray -negate -normalize "$out/ocr.png"
    tesseract "$out/ocr.png" - --psm 7 2> /dev/null | tr -d '\n|' || true
}

# --- Ardour ------------------------------------------------------------------------------
prepare_home() {
    export HOME="$out/home" LV2_PATH="$build/lv2:/usr/lib/lv2"
    mkdir -p "$HOME/.config/ardour7" "$HOME/.vst3"
    # Not a new user (no wizard), and the dummy backend, started at once (no set-up dialog).
    touch "$HOME/.config/ardour7/.a7"
    cat > "$HOME/.config/ardour7/config" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config><Option name="hide-dummy-backend" value="0"/><Option name="try-autostart-engine" value="1"/></Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
    cp -rp "$build/vozareZOZA_artefacts/Release/VST3/vozareZOZA.vst3" "$HOME/.vst3/"
    LD_LIBRARY_PATH=/usr/lib/ardour7 bounded 60 /usr/lib/ardour7/ardour-vst3-scanner "$HOME/.vst3/vozareZOZA.vst3" > "$out/scan.log" 2>&1 \
        || { echo "FAIL: Ardour's VST3 scanner rejects the bundle" >&2; exit 1; }
}

make_session() {
    session="$out/session-$run_name"
    cat > "$out/make.lua" << LUA
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session ("$session", "voz", 48000)
for _, f in ipairs ({ { "lv2", "https://vozarezoza.org/plugins/vozareZOZA", ARDOUR.PluginType.LV2 },
                      { "vst3", "vozareZOZA", ARDOUR.PluginType.VST3 } }) do
  local bus = s:new_audio_route (2, 2, nil, 1, f[1], ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order):front ()
  local sine = ARDOUR.LuaAPI.new_plugin (s, "SinGen", ARDOUR.PluginType.Lua, "")
  bus:add_processor_by_index (sine, 0, nil, true)
  ARDOUR.LuaAPI.set_processor_param (sine, 1, -12)
  local voz = ARDOUR.LuaAPI.new_plugin (s, f[2], f[3], "")
  assert (not voz:isnil (), "Ardour does not find the " .. f[1])
  bus:add_processor_by_index (voz, 1, nil, true)
end
s:save_state ("", false, false, false, false, false)
close_session ()
LUA
    bounded 120 ardour7-lua "$out/make.lua" > "$out/make.log" 2>&1 || { echo "FAIL: ardour7-lua did not make the session" >&2; tail "$out/make.log" >&2; exit 1; }
}

# Starts Ardour on the session and waits for its window, maximised, with the mixer shown.
start_ardour() {
    # The backend's name in the session differs from the one the engine reports, which
    # Ardour takes for a changed device (a dialog); without the hint it starts the backend
    # the configuration names.
    sed -i '/<EngineHints /d' "$session/voz.ardour"
    timeout --kill-after=10 300 ardour "$session/voz.ardour" > "$out/$run_name-ardour.log" 2>&1 &
    ardour_pid=$!
    pids+=($ardour_pid)
    main=$(window "^voz - Ardour" 90) || fail "Ardour's window did not open within 90 s"
    sleep 3
    shot "ardour"
}

# Opens a plugin's editor from the mixer strip (a double click on the plugin) and puts its
# window at the given place; sets win, ex, ey, ew, eh (the editor's place and size).
open_editor() {
    local format=$1 strip_x=$2 strip_y=$3 place_x=$4
    double_click "$strip_x" "$strip_y" 2
    win=$(window "^$format: vozareZOZA" 30) || fail "the $format editor's window did not open"
    # Measured once the window has moved (a loaded machine may take its time), so that the
    # clicks that follow land where the editor is; a window already there sends no notice.
    timeout 10 xdotool windowmove --sync "$win" "$place_x" 0 2> /dev/null || true
    sleep 1
    measure "$format"
}

# Where the editor of a window is and how large, and whether the window has its size.
measure() {
    local format=$1 area window_size
    area=$(editor_area "$win") || fail "the $format window holds no editor of a listed size ($(xwininfo -tree -id "$win" | grep -c 0x) windows)"
    read -r ex ey ew eh <<< "$area"
    window_size=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
    # Ardour's window: the editor below Ardour's tool bar, nothing beside or below it.
    [ "$window_size" = "${ew}x$((eh + toolbar))" ] \
        || fail "the $format window is $window_size for an editor of ${ew}x$eh (expected ${ew}x$((eh + toolbar)))"
    echo "$run_name: $format window ${window_size}, editor ${ew}x$eh"
}
toolbar=34

# Ardour's preset menu above an editor (its list is alphabetical, one entry every 18 px).
declare -A preset_menu_x=([lv2]=471 [vst3]=493)
declare -A preset_menu_entry=([AM Radio]=4 [Telephone]=24)
choose_in_ardours_menu() {
    local format=$1 preset=$2 x
    x=$((ex + ${preset_menu_x[$format]}))
    choose_in_menu "$x" $((ey - 18)) "$x" $((ey - 18 + 22 + ${preset_menu_entry[$preset]} * 1803 / 100)) 2
}

# The names shown: Ardour's (with its "*" before a preset it takes for modified) and the
# editor's own, read off the screen at 100 %.
ardours_name() { shot "$1-ardour-name"; read_text "$1-ardour-name" "250x24+$((ex + ${preset_menu_x[$1]} - 110))+$((ey - 30))"; }
editors_name() { shot "$1-editor-name"; read_text "$1-editor-name" "142x24+$((ex + 410))+$((ey + 22))"; }

# The editor's size list: opens below the list, one entry per 16 px at 100 %, all scaled.
declare -A percent_index=([75]=0 [100]=1 [125]=2 [150]=3 [175]=4 [200]=5)
editor_percent() { echo $((ew * 100 / 750 + (ew * 100 % 750 > 375 ? 1 : 0))); }
choose_size() {
    local percent=$1 now
    now=$(editor_percent)
    choose_in_menu $((ex + 695 * now / 100)) $((ey + 13 * now / 100)) $((ex + 695 * now / 100)) $((ey + (30 + 16 * ${percent_index[$percent]}) * now / 100)) 2
}

# Drags a knob (at a place of the 100 % layout) upwards by the mouse, as a user turns it.
turn_knob() {
    local x=$((ex + $1 * $(editor_percent) / 100)) y=$((ey + $2 * $(editor_percent) / 100))
    xdotool mousemove "$x" "$y" mousedown 1
    for _ in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative -- 0 -5; sleep 0.05; done
    xdotool mouseup 1
    sleep 1
}

expect_text() {
    local what=$1 seen=$2 pattern=$3
    echo "$run_name: $what: '$seen'"
    grep -qE -- "$pattern" <<< "$seen" || fail "$what reads '$seen', not /$pattern/"
}

select_window() { win=$(window "^$1: vozareZOZA" 10) || fail "no $1 window"; measure "$1" > /dev/null; }

save_and_quit() {
    xdotool windowactivate --sync "$main" 2> /dev/null || true
    xdotool key --window "$main" ctrl+s
    sleep 2
    xdotool key --window "$main" ctrl+q
    local i=0
    while kill -0 "$ardour_pid" 2> /dev/null; do
        sleep 0.2; i=$((i + 1))
        [ $i -lt 200 ] || fail "Ardour did not quit within 40 s of Ctrl+Q"
    done
}

# The plugin's state in the saved session: the VST3's chunk and the LV2's state file, as text.
saved_state() {
    case $1 in
        vst3) sed -n 's|.*<chunk>\(.*\)</chunk>.*|\1|p' "$session/voz.ardour" | base64 -d | tr -d '\0' ;;
        lv2) local folder file
             folder=$(ardours_record lv2 | sed -n 's/.* state //p')
             file="$session/$folder/state.ttl"
             [ -n "$folder" ] && [ -f "$file" ] || fail "the saved session holds no LV2 state"
             # The framework's own base-64: the size, a dot, six bits a letter, lowest first.
             sed -n 's|.*StateString> *"\([^"]*\)".*|\1|p' "$file" | python3 -c '
import sys
size, text = sys.stdin.read().strip().split(".", 1)
letters = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
bits = 0
for i, c in enumerate(text):
    bits |= letters.index(c) << (6 * i)
sys.stdout.buffer.write(bits.to_bytes((6 * len(text) + 7) // 8, "little")[:int(size)])' | tr -d '\0' ;;
    esac
}

# Ardour's own record of a plugin's preset: its label, and whether a control moved since
# (with "state FOLDER" for the LV2, where its state was saved).
ardours_record() {
    python3 - "$session/voz.ardour" "$1" << 'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for route in root.iter("Route"):
    if route.get("name") != sys.argv[2]:
        continue
    for p in route.iter("Processor"):
        for plugin in p.findall(p.get("type") or "-"):
            if p.get("type") in ("lv2", "vst3"):
                print(plugin.get("last-preset-label", ""), "modified" if plugin.get("parameter-changed-since-last-preset") == "1" else "as loaded",
                      ("state plugins/%s/%s" % (p.get("id"), plugin.get("state-dir"))) if plugin.get("state-dir") else "")
PY
}

one_run() {
    run_name=run$1
    trap 'kill "${ardour_pid:-}" 2> /dev/null || true' EXIT
    make_session
    start_ardour
    xdotool windowactivate --sync "$main" 2> /dev/null || true
    xdotool key --window "$main" alt+m
    sleep 2

    # Both editors, from the mixer strips (the VST3's first: the LV2's window covers it).
    open_editor vst3 558 293 1000
    open_editor lv2 448 282 0

    # A factory preset from Ardour's own menu: the editor names it, Ardour marks nothing.
    select_window vst3
    choose_in_ardours_menu vst3 Telephone
    expect_text "the VST3 editor's preset after Ardour's menu" "$(editors_name vst3)" "^ *Telephone"
    expect_text "Ardour's VST3 preset after its menu" "$(ardours_name vst3)" "^[^*]*Telephone"
    select_window lv2
    choose_in_ardours_menu lv2 "AM Radio"
    expect_text "the LV2 editor's preset after Ardour's menu" "$(editors_name lv2)" "^ *AM Radio"
    expect_text "Ardour's LV2 preset after its menu" "$(ardours_name lv2)" "^[^*]*AM Radio"

    # The next preset in the editor's own list, then a knob turned by the mouse.
    for format in vst3 lv2; do
        select_window $format
        choose_in_menu $((ex + 470)) $((ey + 34)) $((ex + 470)) $((ey + 56)) 2
        turn_knob 488 295
    done
    select_window vst3
    expect_text "the VST3 editor's preset after its list and a knob" "$(editors_name vst3)" "^ *AM Radio \*"
    select_window lv2
    expect_text "the LV2 editor's preset after its list and a knob" "$(editors_name lv2)" "^ *12 kHz Sampler \*"

    # Sizes: 150 % and up do not fit this screen and are greyed (choosing one does nothing).
    for format in vst3 lv2; do
        select_window $format
        for percent in 125 150 100 75 125; do
            choose_size $percent
            [ "$percent" = 150 ] && { xdotool key Escape; sleep 0.5; }
            measure $format
            expected=$percent; [ "$percent" = 150 ] && expected=125
            [ "$(editor_percent)" = "$expected" ] || fail "the $format editor is at $(editor_percent) % after choosing $percent %"
        done
    done
    select_window lv2
    choose_size 75
    measure lv2
    shot "before-save"
    save_and_quit

    # What the session keeps.
    for check in "vst3:presetName=\"AM Radio\"" "vst3:presetEdited=\"1\"" "vst3:editorScale=\"125\"" \
                 "lv2:presetName=\"12 kHz Sampler\"" "lv2:presetEdited=\"1\"" "lv2:editorScale=\"75\""; do
        saved_state "${check%%:*}" | grep -qF "${check#*:}" || fail "the saved ${check%%:*} state lacks ${check#*:}"
    done
    saved_state vst3 > "$out/$run_name-vst3-state.xml"
    saved_state lv2 > "$out/$run_name-lv2-state.xml"
    expect_text "Ardour's record of the VST3 preset" "$(ardours_record vst3)" "^Telephone modified"
    expect_text "Ardour's record of the LV2 preset" "$(ardours_record lv2)" "^AM Radio modified"
    rate_saved=$(grep -ao 'id="Rate" value="[^"]*"' "$out/$run_name-vst3-state.xml" | sed 's/.*value="\([^"]*\)"/\1/')

    # Reopened: the same values, names and sizes.
    run_name=run$1-reopened
    start_ardour
    xdotool windowactivate --sync "$main" 2> /dev/null || true
    xdotool key --window "$main" alt+m
    sleep 2
    open_editor vst3 558 293 1000
    [ "$(editor_percent)" = 125 ] || fail "the VST3 editor reopened at $(editor_percent) %, not 125 %"
    choose_size 100
    measure vst3
    expect_text "the reopened VST3 editor's preset" "$(editors_name vst3)" "^ *AM Radio \*"
    expect_text "Ardour's reopened VST3 preset" "$(ardours_name vst3)" "\*.{0,3}Telephone"
    shot "vst3-rate"
    expect_text "the reopened VST3 editor's rate (saved: $rate_saved)" \
        "$(read_text vst3-rate "60x20+$((ex + 458))+$((ey + 344))")" "^ *${rate_saved%.*}"
    open_editor lv2 448 282 0
    [ "$(editor_percent)" = 75 ] || fail "the LV2 editor reopened at $(editor_percent) %, not 75 %"
    choose_size 100
    measure lv2
    expect_text "the reopened LV2 editor's preset" "$(editors_name lv2)" "^ *12 kHz Sampler \*"
    shot "reopened"
    save_and_quit
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    start_screen
    prepare_home
    passed=0
    for run in $(seq 1 "$runs"); do
        ( one_run "$run" ) && passed=$((passed + 1)) || echo "run $run failed" >&2
    done
    echo "ardour-gui.sh: $passed of $runs runs passed"
    [ "$passed" = "$runs" ]
fi
