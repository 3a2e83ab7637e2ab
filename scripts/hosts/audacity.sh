#!/usr/bin/env bash
# The LV2 plugin in Audacity 3.2 (Debian's Audacity has no VST3), driven through its
# scripting pipe under Xvfb. Not part of CI: Audacity's plugin-check subprocess crashes on
# exit with any plugin, and a run takes a display server and a minute.
#
#   scripts/hosts/audacity.sh [BUILD_FOLDER]     (default: build)
#   SHOTS=folder: screenshots; KEEP=seconds: leave Audacity open afterwards
#
# Imports a 440 Hz sine at -6 dBFS, applies vozareZOZA with bits 4, fully wet (a user preset
# of Audacity's generic controls, written into Audacity's settings first), exports, and
# checks the 17 levels of a 4-bit sine from the first sample on. Needs: apt-get install audacity sox xvfb xdotool
#
# Notes on Audacity 3.2.4 found on the way:
# - started from a folder that has a sub-folder named "lv2" (this repository's root, for
#   one), it crashes in its LV2 scan; it is started from an empty folder here;
# - the scripting pipe module must be enabled in its settings with the module file's date;
# - parameters given on the scripting command line did not reach LV2 effects here (ours
#   received its defaults; Calf's Crusher did not change either): a user preset does.
set -euo pipefail

build=$(realpath "${1:-build}")
[ -f "$build/lv2/vozareZOZA.lv2/manifest.ttl" ] || { echo "audacity.sh: no LV2 bundle in $build/lv2 (build first)" >&2; exit 1; }
command -v audacity > /dev/null || { echo "audacity.sh: audacity not found (apt-get install audacity)" >&2; exit 1; }
command -v xdotool > /dev/null || { echo "audacity.sh: xdotool not found (apt-get install xdotool)" >&2; exit 1; }

work=$(mktemp -d)
pid="" xvfb=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2> /dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" LV2_PATH="$build/lv2" LANG=C.UTF-8 LC_ALL=C.UTF-8
config="$HOME/.config/audacity"
# Its own folder for unsaved projects: a crashed earlier run would otherwise leave a
# recovery dialog that blocks everything.
mkdir -p "$config" "$work/empty" "$work/projects"
module=/usr/lib/audacity/modules/mod-script-pipe.so
cat > "$config/audacity.cfg" << CFG
[GUI]
ShowSplashScreen=0
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe=$module
[ModuleDateTime]
mod-script-pipe=$(date -u -r "$module" +%Y-%m-%dT%H:%M:%S)
[Directories]
TempDir=$work/projects
[Quality]
HQDitherAlgorithm=0
DitherAlgorithm=0
CFG

# The preset as Audacity's generic controls store it: every control by its name.
effect=$(printf 'Effect_LV2_vozareZOZA_vozareZOZA' | base64 -w0 | sed 's/=/\\=/g')
cat > "$config/pluginsettings.cfg" << CFG
pluginsettingsversion=1.0
[pluginsettings/base64\\:$effect/private/UserPresets/crush4]
Parameters=Bit_quality="4" Dry_Wet="1" Enabled="1" Filter_active="0" Filter_quality="0.7" filter_type="0" freq="1000" Gain_In="0" Gain_Out="0" LFO_BIT_freq.="1" LFO_FILTER_freq.="1" LFO_RATE_freq.="1" Mod._BIT_amount="0" Mod._FILTER_amount="0" Mod._RATE_amount="0" pre___post="0" Rate="1" sync_bit_active="0" sync_filterFreq_active="0" sync_rate_active="0" time_signature_bit="2" time_signature_filterFreq="2" time_signature_rate="2" Waveform_BIT="0" Waveform_FILTER="0" Waveform_RATE="0"
CFG

sox -n -r 48000 -c 2 -b 32 -e float "$work/sine.wav" synth 2 sine 440 vol 0.5

to=/tmp/audacity_script_pipe.to.$(id -u)
from=/tmp/audacity_script_pipe.from.$(id -u)
# A display of its own (screenshots: SHOTS=folder).
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

shot() { [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/audacity-$1.png" || true; }

start() {
    rm -f "$to" "$from"
    (cd "$work/empty" && exec audacity) >> "$work/audacity.log" 2>&1 &
    pid=$!
}

send() {
    exec 3<> "$from"
    printf '%s\n' "$1" > "$to"
    local line reply=""
    while IFS= read -r -t 60 line <&3; do
        reply+="$line"$'\n'
        case "$line" in "BatchCommand finished:"*) read -r -t 2 _ <&3 || true; break ;; esac
    done
    exec 3<&-
    printf '%s' "$reply"
    grep -q "BatchCommand finished: OK" <<< "$reply"
}

wait_for_pipe() {
    for _ in $(seq 60); do [ -p "$to" ] && [ -p "$from" ] && break; sleep 1; done
    [ -p "$to" ] || { echo "FAIL: Audacity's scripting pipe did not appear" >&2; tail "$work/audacity.log" >&2; exit 1; }
}

# The first start registers the plugins it finds, and answers no commands while doing so:
# let it register, then end it as a user does (an Audacity that is killed leaves a
# crash-recovery dialog for the next start), and start again.
start
for _ in $(seq 120); do grep -q "Path=https://vozarezoza.org/plugins/vozareZOZA" "$config/pluginregistry.cfg" 2> /dev/null && break; sleep 1; done
grep -q "Path=https://vozarezoza.org/plugins/vozareZOZA" "$config/pluginregistry.cfg" 2> /dev/null \
    || { shot scan; echo "FAIL: Audacity did not register the plugin" >&2; tail "$work/audacity.log" >&2; exit 1; }
# The first start opens no scripting pipe and shows a help dialog: dismiss it and quit
# with the keyboard, the pointer over the window (there is no window manager to focus it).
sleep 2
xdotool mousemove 640 450 key Return
sleep 1
xdotool mousemove 640 450 key ctrl+q
for _ in $(seq 30); do kill -0 "$pid" 2> /dev/null || break; sleep 1; done
if kill -0 "$pid" 2> /dev/null; then
    shot quit
    echo "audacity.sh: Audacity did not quit when asked; ending it and removing its unsaved project" >&2
    kill "$pid"
    wait "$pid" 2> /dev/null || true
    rm -rf "${work:?}/projects/"*
fi
wait "$pid" 2> /dev/null || true
start
wait_for_pipe

# Its help dialog shows at every start; it does not block the pipe, only the view.
sleep 2
xdotool mousemove 640 450 key Return
sleep 1
shot started
send "Import2: Filename=\"$work/sine.wav\"" > "$work/reply" || { shot import; cat "$work/reply" >&2; echo "FAIL: import" >&2; exit 1; }
send "SelectAll:" > /dev/null
send 'Vozarezoza: Use_Preset="User Preset:crush4"' > /dev/null || { echo "FAIL: the effect did not run" >&2; exit 1; }
shot processed
send "Export2: Filename=\"$work/out.wav\" NumChannels=2" > /dev/null || { echo "FAIL: export" >&2; exit 1; }

levels=$(sox "$work/out.wav" -t f32 - | od -An -v -f -w4 | sort -u | wc -l)
echo "exported: $levels distinct levels from the first sample on (a 4-bit sine has 17)"
[ "$levels" -eq 17 ] || { echo "FAIL: expected 17 levels" >&2; exit 1; }
echo "audacity.sh: passed"
# KEEP=seconds leaves Audacity open on the display for a look (DISPLAY is printed).
[ -n "${KEEP:-}" ] && { echo "Audacity stays open on DISPLAY=$DISPLAY for $KEEP s"; sleep "$KEEP"; }
true
